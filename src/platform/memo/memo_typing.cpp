// The view's edits and clipboard, as the keys, the mouse and the context menu ask for them.
#include "platform/memo/memo_typing.h"

#include <QApplication>
#include <QClipboard>

#include <new>
#include <string>

#include "massage/errors.h"
#include "massage/rules/line_breaks.h"
#include "platform/memo/TMemo.h"
#include "platform/memo/memo_characters.h"
#include "platform/memo/memo_selection_data.h"

namespace memo {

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

void MemoTyping::copySelection() const
{
    if (!memo_.editor_.hasSelection())
        return;
    const std::size_t first = memo_.SelStart();
    QGuiApplication::clipboard()->setText(selectionText(memo_.lines_, first, first + memo_.SelLength()));
}

void MemoTyping::cutSelection()
{
    if (!memo_.readOnly_)
        copySelection();
    edit([this] { memo_.editor_.replaceSelection({}); });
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
    // The bytes it stands for are read when a program asks for them, as long
    // as the text has not changed since; after that it offers nothing.
    const std::size_t first = memo_.SelStart();
    const std::size_t last = first + memo_.SelLength();
    const auto text = [this, first, last, version = memo_.textVersion_] {
        return memo_.textVersion_ == version ? selectionText(memo_.lines_, first, last) : QString();
    };
    clipboard->setMimeData(new LazyTextData(&memo_, text), QClipboard::Selection);
}

} // namespace memo
