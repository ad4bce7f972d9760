// The view's editor when memory runs out in the middle of an edit: an edit that
// fails has changed nothing, one that is made can be taken back. The memory
// runs out for real: this program's operator new refuses the nth allocation
// from a point on, for every n until the edit goes through.
#include <QtTest>

#include <cstdlib>
#include <new>
#include <string>

#include "massage/errors.h"
#include "massage/text/line_list.h"
#include "platform/memo/memo_editor.h"

namespace {

// Allocations left before one is refused; negative: none is.
thread_local long allocationsLeft = -1;

} // namespace

void* operator new(std::size_t size)
{
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

enum class Edit { Paste, Typing, Undo, Redo };

/// Makes the edit, refusing the allocation after `allowed` more; whether it went through.
bool tryEdit(memo::MemoEditor& editor, Edit edit, long allowed)
{
    allocationsLeft = allowed;
    try {
        switch (edit) {
        case Edit::Paste:
            editor.replaceSelection("pasted\r\n");
            break;
        case Edit::Typing:
            editor.replaceSelection("t", true);
            break;
        case Edit::Undo:
            editor.undo();
            break;
        case Edit::Redo:
            editor.redo();
            break;
        }
    } catch (const std::bad_alloc&) {
        allocationsLeft = -1;
        return false;
    } catch (const massage::Exception&) {
        allocationsLeft = -1;
        return false;
    }
    allocationsLeft = -1;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class MemoEditorTest : public QObject {
    Q_OBJECT
private slots:
    void anEditThatRunsOutOfMemoryChangesNothing_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("editsBefore");
        // Steps before it from none to past a block of the undo list's memory.
        for (int before : { 0, 1, 3, 4, 7, 8, 15, 16 }) {
            QTest::addRow("paste after %d edits", before) << Edit::Paste << before;
            QTest::addRow("typing after %d edits", before) << Edit::Typing << before;
            if (before > 0) {
                QTest::addRow("undo after %d edits", before) << Edit::Undo << before;
                QTest::addRow("redo after %d edits", before) << Edit::Redo << before;
            }
        }
    }

    void anEditThatRunsOutOfMemoryChangesNothing()
    {
        QFETCH(Edit, edit);
        QFETCH(int, editsBefore);
        for (long allowed = 0;; ++allowed) {
            massage::LineList lines;
            lines.setText("first line\r\nsecond");
            memo::MemoEditor editor(lines);
            for (int i = 0; i < editsBefore; ++i) {
                editor.moveToTextEnd(false);
                editor.replaceSelection(i % 2 == 0 ? "x" : "\r\ny");
            }
            if (edit == Edit::Redo)
                editor.undo();
            const std::string before = lines.text();
            const std::size_t caret = editor.caret().offset;
            if (!tryEdit(editor, edit, allowed)) {
                QCOMPARE(lines.text(), before);
                QCOMPARE(editor.caret().offset, caret);
                continue;
            }
            // Made: the edit is taken back, and made again, as the user asks.
            const std::string after = lines.text();
            tryEdit(editor, edit == Edit::Undo ? Edit::Redo : Edit::Undo, -1);
            QCOMPARE(lines.text(), before);
            tryEdit(editor, edit == Edit::Undo ? Edit::Undo : Edit::Redo, -1);
            QCOMPARE(lines.text(), after);
            QVERIFY(allowed > 0); // it needed memory: every point of failure was tried
            return;
        }
    }
};

QTEST_MAIN(MemoEditorTest)
#include "memo_editor_test.moc"
