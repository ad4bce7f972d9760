#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class TMemo;

/// What a screen reader learns of a view: an editable (or read-only) text of
/// many lines, its characters, caret and selection, read through Qt's text
/// interface. Every answer is read from the view's line list when asked, so
/// a large text costs nothing until a range of it is asked for.
///
/// Qt counts offsets in UTF-16 units. A Latin-1 text has one for each byte,
/// so an offset is a byte offset. In a UTF-8 text an offset is found by
/// counting the characters of the bytes before it: linear in the bytes up to
/// that place (one pass over them, a part at a time, at memory speed). Offsets past
/// what an int holds (texts of more than 2 G characters) are not reachable.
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

    /// Not known: the view's columns are its own; an empty rectangle.
    QRect characterRect(int offset) const override;
    /// Not known: -1.
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    /// The text carries no attributes: an empty string over the one character.
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    const TMemo& memo() const;
    /// Characters (UTF-16 units) in the bytes [from, to).
    std::size_t charactersIn(std::size_t from, std::size_t to) const;
    /// Byte offset of character offset (clamped to the text's end).
    std::size_t byteAt(int offset) const;
    /// Character offset of byte offset, as an int.
    int offsetOf(std::size_t byte) const;
    /// The bytes [from, to) decoded.
    QString decoded(std::size_t from, std::size_t to) const;
    /// The bytes of the line that holds byte, with its line break: [first, last).
    std::pair<std::size_t, std::size_t> lineAround(std::size_t byte) const;
};

/// Qt's accessibility factory for views (TMemo); nullptr for anything else.
QAccessibleInterface* memoAccessibleFactory(const QString& className, QObject* object);
