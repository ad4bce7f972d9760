// The view's edits and clipboard, as the keys, the mouse and the context menu ask for them.
#include "platform/memo/memo_typing.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <string>

#include "massage/errors.h"
#include "massage/rules/line_breaks.h"
#include "platform/memo/TMemo.h"
#include "platform/memo/memo_characters.h"
#include "platform/memo/scoped_flag.h"

namespace memo {

namespace {

// Qt's X11 clipboard hands a text out in parts counted in an int, so a
// larger one could not reach another program whole.
constexpr std::size_t kLargestTransfer = INT_MAX;

} // namespace

MemoTyping::MemoTyping(TMemo& memo, const CopyLimits& limits)
    : memo_(memo)
    , worker_(new QTimer(&memo))
    , limits_(limits)
{
    worker_->setInterval(0);
    QObject::connect(worker_, &QTimer::timeout, &memo, [this] { work(); });
}

MemoTyping::~MemoTyping() = default;

void MemoTyping::edit(const std::function<void()>& change)
{
    if (memo_.readOnly_) {
        QApplication::beep();
        return;
    }
    try {
        change();
    } catch (const massage::Exception&) {
        // The user's key, not a failure to report: the text cannot take the
        // edit, so it is refused, and the text is as it was.
        QApplication::beep();
    } catch (const std::bad_alloc&) {
        QApplication::beep(); // the same, found by the memory the edit needed
    }
}

void MemoTyping::insertText(const QString& text, bool typing)
{
    // What the text's encoding cannot hold becomes "?"; breaks become CR LF.
    const std::string bytes = fromQtText(text, encodingOf(memo_.lines_));
    if (!bytes.empty())
        insertBytes(massage::normaliseLineBreaks(bytes), typing);
}

void MemoTyping::insertBytes(std::string_view bytes, bool typing)
{
    edit([&] { memo_.editor_.replaceSelection(bytes, typing); });
}

std::size_t MemoTyping::maxCopyBytes() const
{
    // The clipboard's bytes are a second copy of the selection, so a copy
    // gets the room a text of the view's list gets.
    if (limits_.largestBytes != 0)
        return limits_.largestBytes;
    return std::min(memo_.lines_.maxTextSize(), kLargestTransfer);
}

SelectionKey MemoTyping::selectionKey() const
{
    const std::size_t first = memo_.SelStart();
    return { &memo_, first, first + memo_.SelLength(), memo_.textVersion_ };
}

void MemoTyping::copySelection()
{
    if (memo_.editor_.hasSelection())
        copyTo(QClipboard::Clipboard, false);
}

void MemoTyping::cutSelection()
{
    if (!memo_.readOnly_ && memo_.editor_.hasSelection()) {
        const bool later = memo_.SelLength() > limits_.atOnceBytes;
        // A copy refused is no cut; a large one deletes once it is copied.
        if (!copyTo(QClipboard::Clipboard, later) || later)
            return;
    }
    edit([this] { memo_.editor_.replaceSelection({}); });
}

std::optional<QByteArray> MemoTyping::bytesAtOnce(const SelectionKey& key) const
{
    try {
        SelectionBytes builder(memo_.lines_, key.first, key.last, maxCopyBytes());
        for (;;) {
            const SelectionBytes::State state = builder.takeTurn(limits_.atOnceBytes);
            if (state == SelectionBytes::State::Done)
                return builder.bytes();
            if (state == SelectionBytes::State::TooLarge)
                return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool MemoTyping::copyTo(QClipboard::Mode mode, bool cut)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const SelectionKey key = selectionKey();
    stopBuildingFor(mode);

    if (key.last - key.first > 2 * maxCopyBytes()) {
        refuse(); // too large even if every byte but one in two were the CR of a break
        return false;
    }
    if (key.last - key.first <= limits_.atOnceBytes && !cut) {
        std::optional<QByteArray> bytes = bytesAtOnce(key);
        if (!bytes) {
            refuse();
            return false;
        }
        clipboard->setMimeData(new TextMimeData(key, std::move(*bytes)), mode);
        return true;
    }
    // The same selection made already for the other place, or being made, serves both.
    const auto other = mode == QClipboard::Clipboard ? QClipboard::Selection : QClipboard::Clipboard;
    const auto* made = dynamic_cast<const TextMimeData*>(clipboard->mimeData(other));
    if (!cut && made && made->key() == key && made->made()) {
        clipboard->setMimeData(new TextMimeData(key, made->bytes()), mode);
        return true;
    }
    auto same = std::find_if(copies_.begin(), copies_.end(), [&](const Copy& copy) { return copy.key == key; });
    if (same == copies_.end()) {
        Copy copy;
        copy.key = key;
        copy.bytes = std::make_unique<SelectionBytes>(memo_.lines_, key.first, key.last, maxCopyBytes());
        copies_.push_back(std::move(copy));
        same = copies_.end() - 1;
    }
    (mode == QClipboard::Clipboard ? same->toClipboard : same->toSelection) = true;
    if (cut) {
        same->cut = true;
        same->cutFirst = memo_.editor_.selectionFirst();
        same->cutLast = memo_.editor_.selectionLast();
    }
    worker_->start();
    return true;
}

void MemoTyping::stopBuildingFor(QClipboard::Mode mode)
{
    for (Copy& copy : copies_)
        (mode == QClipboard::Clipboard ? copy.toClipboard : copy.toSelection) = false;
    std::erase_if(copies_, [](const Copy& copy) { return !copy.toClipboard && !copy.toSelection; });
}

void MemoTyping::work()
{
    for (auto copy = copies_.begin(); copy != copies_.end();) {
        SelectionBytes::State state = SelectionBytes::State::TooLarge;
        // A change of the text leaves bytes read before it that no longer
        // belong together: the copy is refused rather than made of both.
        if (copy->key.textVersion == memo_.textVersion_) {
            try {
                state = copy->bytes->takeTurn(limits_.turnBytes);
            } catch (const std::bad_alloc&) {
                state = SelectionBytes::State::TooLarge;
            }
        }
        if (state == SelectionBytes::State::Working) {
            ++copy;
            continue;
        }
        Copy done = std::move(*copy);
        copy = copies_.erase(copy);
        if (state == SelectionBytes::State::Done) {
            finish(done);
            continue;
        }
        if (done.toSelection)
            refusedSelection_ = done.key;
        refuse();
    }
    if (copies_.empty())
        worker_->stop();
}

void MemoTyping::finish(Copy& copy)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QByteArray& bytes = copy.bytes->bytes(); // shared by both, never copied
    if (copy.toClipboard)
        clipboard->setMimeData(new TextMimeData(copy.key, bytes), QClipboard::Clipboard);
    if (copy.toSelection && clipboard->supportsSelection())
        clipboard->setMimeData(new TextMimeData(copy.key, bytes), QClipboard::Selection);
    if (copy.cut) {
        // The view's own edit, as though the user had just asked for it: an
        // outside change would reset the caret, the undo steps and the view.
        const ScopedFlag editing(memo_.editing_);
        memo_.editor_.moveTo(copy.cutFirst, false);
        memo_.editor_.moveTo(copy.cutLast, true);
        edit([this] { memo_.editor_.replaceSelection({}); });
        memo_.caretMoved();
        memo_.viewport()->update();
    }
}

void MemoTyping::refuse() const
{
    QApplication::beep();
    emit memo_.copyRefused();
}

void MemoTyping::paste(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        insertText(text, false);
}

void MemoTyping::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!memo_.editor_.hasSelection() || !clipboard->supportsSelection())
        return;
    const SelectionKey key = selectionKey();
    if (key.last - key.first > limits_.atOnceBytes) {
        // Offered again unchanged, say after a key that moved nothing: kept as it is.
        const auto* offered = dynamic_cast<const TextMimeData*>(clipboard->mimeData(QClipboard::Selection));
        const bool building = std::any_of(
            copies_.begin(), copies_.end(), [&](const Copy& copy) { return copy.key == key && copy.toSelection; });
        // A selection refused once is not offered (nor beeped at) again at every key.
        if (!building && !(offered && offered->key() == key) && !(refusedSelection_ == key))
            if (!copyTo(QClipboard::Selection, false))
                refusedSelection_ = key;
        return;
    }
    // The bytes it stands for are read when a program asks for them, as long
    // as the text has not changed since; after that it offers nothing. A
    // larger selection still being built would take PRIMARY from it when whole.
    stopBuildingFor(QClipboard::Selection);
    QPointer<TMemo> memo(&memo_);
    const auto make = [this, memo, key] {
        if (!memo || memo_.textVersion_ != key.textVersion)
            return QByteArray();
        return bytesAtOnce(key).value_or(QByteArray());
    };
    clipboard->setMimeData(new TextMimeData(key, make), QClipboard::Selection);
}

} // namespace memo
