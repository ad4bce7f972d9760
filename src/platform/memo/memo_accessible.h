#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

#include <cstddef>
#include <functional>
#include <string_view>

class TMemo;

/// What a screen reader learns of a view: an editable (or read-only) text of
/// many lines, its characters, caret and selection, read through Qt's text
/// interface, and the changes of text and caret it is told of. Every answer is
/// read from the view's line list when asked, so a large text costs nothing
/// until a range of it is asked for.
///
/// The text a reader sees ends its lines with LF, as other text views give
/// it: each break (CR LF) of the view's text is one character "\n"; a lone CR
/// or LF inside a line stays as it is. Qt counts offsets in UTF-16 units. In a
/// Latin-1 text an offset is found from the line index (a byte, less the
/// breaks before it); in a UTF-8 text by counting the characters of the bytes
/// before it: linear in the bytes up to that place (one pass over them, a part
/// at a time, at memory speed). Offsets past what an int holds (texts of more
/// than 2 G characters) are not reachable.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(TMemo* memo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    /// The selection is the user's to make: a reader cannot change it.
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    int cursorPosition() const override;
    /// The caret is the user's to move: a reader cannot move it.
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
    int characterCount() const override;

    /// The character's cells on the screen; an empty rectangle past the text's end.
    QRect characterRect(int offset) const override;
    /// The character whose cells hold point (in screen coordinates), the
    /// nearest caret place on its line; -1 outside the view.
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    /// The text carries no attributes: an empty string over the one character.
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    /// The most characters of text an announced change carries: a whole new
    /// text, or an edit of a large part of it, is announced by its first
    /// kAnnouncedLength characters, so that an announcement never copies a
    /// large text (Qt's AT-SPI bridge sends the whole string of an event).
    static constexpr int kAnnouncedLength = 4096;

    /// Prepares the announcement of an edit of memo's text about to be made
    /// (erased bytes at offset to become inserted); returns what announces it
    /// once made, as text removed, inserted or updated in the text a reader
    /// sees. Empty while accessibility is not active.
    static std::function<void()> prepareEdit(
        TMemo& memo, std::size_t offset, std::size_t erased, std::string_view inserted);
    /// Announces that memo holds a whole new text: at most kAnnouncedLength
    /// characters of its start, as updated text at 0. Nothing while
    /// accessibility is not active.
    static void announceNewText(TMemo& memo);
    /// Announces memo's caret, and its selection. Nothing while accessibility is not active.
    static void announceCaret(TMemo& memo);

private:
    const TMemo& memo() const;
};

/// Qt's accessibility factory for views (TMemo); nullptr for anything else.
QAccessibleInterface* memoAccessibleFactory(const QString& className, QObject* object);
