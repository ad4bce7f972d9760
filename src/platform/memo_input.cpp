// The view's keyboard and clipboard: what the keys of a plain multi-line edit
// box do, and the edits they make.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "massage/errors.h"
#include "massage/line_breaks.h"
#include "platform/TMemo.h"

namespace {

/// Latin-1 bytes for text typed or pasted; what Latin-1 lacks becomes "?".
std::string latin1Bytes(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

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

bool isCommand(QKeyEvent* event)
{
    return event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Undo);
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
    if (!handleKey(event)) {
        event->ignore(); // for the window: Enter for a default button, say
        return;
    }
    event->accept();
    restartCaretBlink();
    ensureCaretVisible();
}

template <typename Change> void TMemo::edit(Change change)
{
    if (readOnly_) {
        QApplication::beep();
        return;
    }
    editing_ = true;
    try {
        change();
    } catch (const massage::Exception&) {
        // The user's key, not a failure to report: the text cannot take the
        // edit, so it is refused, and the text is as it was.
        QApplication::beep();
    }
    editing_ = false;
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
    else if (event->matches(QKeySequence::Cut)) {
        if (!readOnly_)
            copySelection();
        edit([this] { editor_.replaceSelection({}); });
    } else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        edit([this] { editor_.undo(); });
    else {
        switch (event->key()) {
        case Qt::Key_Left:
            editor_.moveLeft(shift);
            break;
        case Qt::Key_Right:
            editor_.moveRight(shift);
            break;
        case Qt::Key_Up:
            editor_.moveRows(-1, shift);
            break;
        case Qt::Key_Down:
            editor_.moveRows(1, shift);
            break;
        case Qt::Key_PageUp:
            editor_.moveRows(-page, shift);
            break;
        case Qt::Key_PageDown:
            editor_.moveRows(page, shift);
            break;
        case Qt::Key_Home:
            control ? editor_.moveToTextStart(shift) : editor_.moveToRowStart(shift);
            break;
        case Qt::Key_End:
            control ? editor_.moveToTextEnd(shift) : editor_.moveToRowEnd(shift);
            break;
        case Qt::Key_Backspace:
            edit([this] { editor_.deleteBackward(); });
            break;
        case Qt::Key_Delete:
            edit([this] { editor_.deleteForward(); });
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
            insertBytes(latin1Bytes(event->text()), true);
            break;
        }
    }
    return true;
}

void TMemo::insertBytes(std::string bytes, bool typing)
{
    if (maxLength_ > 0 && !readOnly_) {
        const std::size_t kept = lines_.size() - SelLength();
        const auto limit = static_cast<std::size_t>(maxLength_);
        const std::size_t room = kept < limit ? limit - kept : 0;
        if (bytes.size() > room) {
            bytes.resize(room);
            if (!bytes.empty() && bytes.back() == '\r')
                bytes.pop_back(); // a break goes in whole or not at all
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
    const std::string bytes = editor_.selectedBytes();
    QGuiApplication::clipboard()->setText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TMemo::paste()
{
    // Pasted text keeps the text's rule: every line break CR LF.
    const std::string bytes = latin1Bytes(QGuiApplication::clipboard()->text());
    if (!bytes.empty())
        insertBytes(massage::normaliseLineBreaks(bytes), false);
}
