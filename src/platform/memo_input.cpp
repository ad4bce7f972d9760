// The view's keyboard and clipboard: what the keys of a plain multi-line edit
// box on a Linux desktop do, and the edits they make.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <new>

#include "massage/errors.h"
#include "massage/rules/line_breaks.h"
#include "platform/TMemo.h"
#include "platform/memo_characters.h"
#include "platform/memo_selection_data.h"
#include "platform/scoped_flag.h"

namespace {

/// Whether text is something to type: no control characters.
bool isTypable(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool isRedo(QKeyEvent* event)
{
    // Both of the desktop's ways, whichever the platform's theme names.
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
        || (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool isCommand(QKeyEvent* event)
{
    return event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Undo) || isRedo(event);
}

} // namespace

bool TMemo::isEditingKey(QKeyEvent* event) const
{
    if (isCommand(event))
        return true;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    const auto chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return chord == Qt::NoModifier && isTypable(event->text());
}

bool TMemo::event(QEvent* event)
{
    // Keys the view uses itself are not taken by the window's shortcuts
    // while the view has the focus.
    if (event->type() == QEvent::ShortcutOverride && isEditingKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    syncWithLines();
    const ScopedFlag editing(editing_);
    if (!handleKey(event)) {
        event->ignore(); // for the window: Enter for a default button, say
        return;
    }
    event->accept();
    caretMoved();
    offerSelection();
}

void TMemo::edit(const std::function<void()>& change)
{
    if (readOnly_) {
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

bool TMemo::handleKey(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const auto page = static_cast<std::ptrdiff_t>(visibleRows());
    if (event->matches(QKeySequence::SelectAll))
        editor_.selectAll();
    else if (event->matches(QKeySequence::Copy))
        copySelection();
    else if (event->matches(QKeySequence::Cut))
        cutSelection();
    else if (event->matches(QKeySequence::Paste))
        paste(QClipboard::Clipboard);
    else if (isRedo(event))
        edit([this] { editor_.redo(); });
    else if (event->matches(QKeySequence::Undo))
        edit([this] { editor_.undo(); });
    else {
        switch (event->key()) {
        case Qt::Key_Left:
            control ? editor_.moveWordLeft(shift) : editor_.moveLeft(shift);
            break;
        case Qt::Key_Right:
            control ? editor_.moveWordRight(shift) : editor_.moveRight(shift);
            break;
        case Qt::Key_Up:
            editor_.moveLines(-1, shift);
            break;
        case Qt::Key_Down:
            editor_.moveLines(1, shift);
            break;
        case Qt::Key_PageUp:
            editor_.moveLines(-page, shift);
            break;
        case Qt::Key_PageDown:
            editor_.moveLines(page, shift);
            break;
        case Qt::Key_Home:
            control ? editor_.moveToTextStart(shift) : editor_.moveToLineStart(shift);
            break;
        case Qt::Key_End:
            control ? editor_.moveToTextEnd(shift) : editor_.moveToLineEnd(shift);
            break;
        case Qt::Key_Backspace:
            edit([&] { control ? editor_.deleteWordBackward() : editor_.deleteBackward(); });
            break;
        case Qt::Key_Delete:
            edit([&] { control ? editor_.deleteWordForward() : editor_.deleteForward(); });
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without WantReturns, Enter belongs to the window; Ctrl+Enter
            // still breaks the line, as in the edit box this stands in for.
            if (!wantReturns_ && !control)
                return false;
            insertBytes("\r\n", false);
            break;
        default:
            if (!isEditingKey(event))
                return false;
            insertText(event->text(), true);
            break;
        }
    }
    return true;
}

void TMemo::insertText(const QString& text, bool typing)
{
    // What the text's encoding cannot hold becomes "?"; breaks become CR LF.
    const memo::Encoding encoding = lines_.isUtf8() ? memo::Encoding::Utf8 : memo::Encoding::Latin1;
    const std::string bytes = memo::fromQtText(text, encoding);
    if (!bytes.empty())
        insertBytes(massage::normaliseLineBreaks(bytes), typing);
}

void TMemo::insertBytes(std::string bytes, bool typing)
{
    if (maxLength_ > 0 && !readOnly_) {
        const std::size_t kept = lines_.size() - SelLength();
        const auto limit = static_cast<std::size_t>(maxLength_);
        const std::size_t room = kept < limit ? limit - kept : 0;
        if (bytes.size() > room) {
            // Whole characters only, and a break goes in whole or not at all.
            const memo::Encoding encoding = lines_.isUtf8() ? memo::Encoding::Utf8 : memo::Encoding::Latin1;
            std::size_t fits = 0;
            while (fits < bytes.size()) {
                const std::size_t next = fits + memo::characterAt(bytes, fits, encoding).length;
                if (next > room)
                    break;
                fits = next;
            }
            bytes.resize(fits);
            if (!bytes.empty() && bytes.back() == '\r')
                bytes.pop_back();
            if (bytes.empty()) {
                QApplication::beep();
                return;
            }
        }
    }
    edit([&] { editor_.replaceSelection(bytes, typing); });
}

void TMemo::copySelection() const
{
    if (!editor_.hasSelection())
        return;
    QGuiApplication::clipboard()->setText(memo::selectionText(lines_, SelStart(), SelStart() + SelLength()));
}

void TMemo::cutSelection()
{
    if (!readOnly_)
        copySelection();
    edit([this] { editor_.replaceSelection({}); });
}

void TMemo::paste(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
        insertText(text, false);
}

void TMemo::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!editor_.hasSelection() || !clipboard->supportsSelection())
        return;
    // The bytes it stands for are read when a program asks for them, as long
    // as the text has not changed since; after that it offers nothing.
    const std::size_t first = SelStart();
    const std::size_t last = first + SelLength();
    const auto text = [this, first, last, version = textVersion_] {
        return textVersion_ == version ? memo::selectionText(lines_, first, last) : QString();
    };
    clipboard->setMimeData(new memo::LazyTextData(this, text), QClipboard::Selection);
}
