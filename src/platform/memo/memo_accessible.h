#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/reading/reader_offsets.h"

class TMemo;

/// What a screen reader learns of a view: an editable (or read-only) text of
/// many lines, its characters, caret and selection, read through Qt's text
/// interface, and the changes of text and caret it is told of. Every answer is
/// read from the view's line list when asked, so a large text costs nothing
/// until a range of it is asked for.
///
/// The text a reader sees is readerText's: the characters the view shows,
/// an invalid byte of a UTF-8 text one U+FFFD, and each break (CR LF) one
/// character "\n", as other text views give it; a lone CR or LF inside a
/// line stays as it is. Qt counts offsets in UTF-16 units, found where the
/// bytes are by ReaderOffsets. Qt's offsets are ints: a reader reaches the
/// first INT_MAX characters of a larger text, and is told INT_MAX for any
/// place past them (the caret, the selection, the character count).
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

    using QAccessibleWidget::text; // the name and description, by kind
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

    /// Prepares the announcement of an edit of memo's text about to be made
    /// (erased bytes at offset to become inserted); returns what announces it
    /// once made, as text removed, inserted or updated in the text a reader
    /// sees. Empty while accessibility is not active.
    static std::function<void()> prepareEdit(
        TMemo& memo, std::size_t offset, std::size_t erased, std::string_view inserted);
    /// Announces that memo holds a whole new text: at most
    /// memo::kAnnouncedLength characters of its start, as updated text at 0. Nothing while
    /// accessibility is not active.
    static void announceNewText(TMemo& memo);
    /// Tells that memo's text is about to change from outside: what was
    /// being read of the old one is let go at once, its memory with it.
    static void textChanging(TMemo& memo);
    /// Announces memo's caret, and its selection. Nothing while accessibility is not active.
    static void announceCaret(TMemo& memo);

private:
    const TMemo& memo() const;
    /// The reader's offset of byte of the text.
    std::size_t offsetOf(std::size_t byte) const;
    /// The byte of the reader's offset.
    std::size_t byteAt(std::size_t offset) const;
    /// The bytes of the text a reader reads at byte in units of boundary: [first, last).
    std::pair<std::size_t, std::size_t> unitAround(std::size_t byte, QAccessible::TextBoundaryType boundary) const;
    /// The bytes of the word or sentence (type) around byte: [first, last).
    std::pair<std::size_t, std::size_t> segmentAround(std::size_t byte, QTextBoundaryFinder::BoundaryType type) const;
    /// The view's accessible interface, where accessibility is active and it is this class.
    static MemoAccessible* of(TMemo& memo);

    // Kept for as long as the view, between the questions of a reader.
    mutable memo::ReaderOffsets offsets_;
};

/// Qt's accessibility factory for views (TMemo); nullptr for anything else.
QAccessibleInterface* memoAccessibleFactory(const QString& className, QObject* object);
