// The window at work: the copy run from "&Do it" on real files, a failing run
// shown in a box captioned "Vorl", the accelerators, and the chosen paths.
#include <QtTest>
#include <memory>
#include <optional>

#include "../massage/small_machine.h"
#include "../platform/message_box_catcher.h"
#include "Vorlu1.h"
#include "form_test_access.h"
#include "form_test_files.h"
#include "massage/system/system_calls.h"
#include "platform/application/TApplication.h"

// Drives a real TVorlf1 with simulated clicks and accelerator keys, then checks the files on disk,
// the two text views, the captions and the enabled state of the run button. Paths reach the form
// either straight through FormTestAccess::choosePaths or through a chooser function given to its
// constructor, which stands in for the file dialogs. Each test builds its own form, but the
// temporary folder belongs to the test object and is shared, so files left by one test are still
// there for the next.
class Vorlf1RunTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. The folder is not renewed here, only the
    // record of dialogs is, so tests that expect a file to be absent need a name that no other
    // test writes.
    void init()
    {
        QVERIFY(folder_.isValid());
        dialogsShown_.clear();
    }

    void doItCopiesBetweenRealFiles()
    {
        const QString source = folder_.filePath("banana.txt");
        const QString dest = folder_.filePath("out.txt");
        writeFile(source, "banana\nNan");
        writeFile(dest, "old contents, to be replaced");
        TVorlf1 form;
        FormTestAccess::choosePaths(form, source.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);

        // The rule drops "a" and turns "n" into "X", lower case only: "banana" gives "bXX" and
        // "Nan" gives "NX". The last line gains a CR LF in the output although the source had
        // none, while the source view below keeps it unterminated.
        QCOMPARE(readFile(dest), std::string("bXX\r\nNX\r\n"));
        QCOMPARE(form.meSource->Lines().text(), std::string("banana\r\nNan"));
        QCOMPARE(form.meDest->Lines().text(), std::string("bXX\r\nNX\r\n"));
        // After a run these two hold the last line handled, before and after the rule.
        QCOMPARE(FormTestAccess::lineIn(form), std::string("Nan"));
        QCOMPARE(FormTestAccess::lineOut(form), std::string("NX"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(form.buDoLoadCopySave->Enabled());
    }

    void doItAgainTakesTheSizeTheFirstRunTook()
    {
        // Two thirds of what the machine has: beside the text the views hold
        // after one run, no other of its size fits.
        constexpr std::size_t kMemory = std::size_t { 24 } << 20;
        // Declared before inPlace and the form, so it is destroyed after both of them.
        testfiles::SmallMachine machine(kMemory);
        const massage::ScopedSystemCalls inPlace(machine);
        std::string text;
        // 24 MiB / 3 * 2 is 16,777,216 bytes, and the loop stops at the first whole line that
        // reaches it. Two such texts would need at least 32 MiB, more than the machine's 24.
        for (std::size_t i = 0; text.size() < kMemory / 3 * 2; ++i)
            text += "line " + std::to_string(i) + " of a banana\r\n";
        const QString source = folder_.filePath("large.txt");
        const QString dest = folder_.filePath("out.txt");
        writeFile(source, text);
        TVorlf1 form;
        FormTestAccess::choosePaths(form, source.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        std::string changed = text;
        // Overwrites one byte in the middle, so the length stays equal and only a comparison of
        // the contents can tell this text from the first.
        changed[changed.size() / 2] = 'n';
        // Lines ending in CR LF: the rule alone, "a" dropped, "n" made "X".
        const auto massaged = [](std::string bytes) {
            std::erase(bytes, 'a');
            std::replace(bytes.begin(), bytes.end(), 'n', 'X');
            return bytes;
        };
        // The same text twice, then one of equal length, then the first again: this covers a
        // repeat as well as a change in both directions while the views are already full.
        for (const std::string* run : { &text, &text, &changed, &text }) {
            writeFile(source, *run);
            // With the old output gone, a match below can only come from this run, even when the
            // expected text is the same as last time.
            QFile::remove(dest);
            QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);
            // A refused run would show its box within the click and wait
            // there, until the test's time runs out. The event loop, back
            // from the run, lets the window take clicks again.
            QCoreApplication::processEvents();
            QVERIFY(readFile(dest) == massaged(*run));
            QVERIFY(form.meSource->Lines().text() == *run);
            QVERIFY(form.meDest->Lines().text() == massaged(*run));
        }
    }

    void failingRunIsShownInABoxAndTheWindowGoesOn()
    {
        const QString missing = folder_.filePath("missing.txt");
        const QString dest = folder_.filePath("not-yet-written.txt");
        TVorlf1 form;
        FormTestAccess::choosePaths(form, missing.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        auto seen = std::make_shared<SeenMessageBox>();
        // Has to be set up before the click, because the box opens inside the click and waits
        // there for an answer.
        catchNextMessageBox(seen);
        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);

        QVERIFY(seen->seen);
        QCOMPARE(seen->text, "Cannot open file " + missing + ".");
        QCOMPARE(seen->title, QString("Vorl"));
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->buttonCount, 1);
        // Nothing changed, the busy cursor is gone, and the run can be tried again.
        QCOMPARE(form.meSource->Lines().text(), std::string("meSource"));
        QCOMPARE(form.meDest->Lines().text(), std::string("meDest"));
        QVERIFY(!QFile::exists(dest));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(form.isVisible() && form.buDoLoadCopySave->Enabled());

        // Creates the file that was missing, so the same form with the same paths now succeeds:
        // "an" loses its "a" and becomes "X".
        writeFile(missing, "an\r\n");
        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);
        QCOMPARE(readFile(dest), std::string("X\r\n"));
    }

    void altSAndAltDChooseTheFiles()
    {
        TVorlf1 form(nullptr, answers("/tmp/source.txt", "/tmp/dest.txt"));
        form.show();
        // The keys below go to the focus widget, which exists only once the window is active;
        // being exposed would not be enough.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(dialogsShown_, QStringList { "open" });
        QCOMPARE(form.laSource->Caption(), std::string("/tmp/source.txt"));
        // One path is not enough: the run button is enabled only after the destination has been
        // chosen too.
        QVERIFY(!form.buDoLoadCopySave->Enabled());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(dialogsShown_, (QStringList { "open", "save" }));
        QCOMPARE(form.laDest->Caption(), std::string("/tmp/dest.txt"));
        QVERIFY(form.buDoLoadCopySave->Enabled());
        QVERIFY(FormTestAccess::sourceSpecified(form) && FormTestAccess::destSpecified(form));
    }

    void altDClicksDestinationEvenWithDoItEnabled()
    {
        const QString source = folder_.filePath("s.txt");
        writeFile(source, "nan\n");
        TVorlf1 form(nullptr, answers("", folder_.filePath("other.txt").toStdString()));
        FormTestAccess::choosePaths(form, source.toStdString(), folder_.filePath("d.txt").toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Puts the focus on the rival for the letter D, so the key press starts from the button
        // that must not react.
        form.buDoLoadCopySave->setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);

        QCOMPARE(dialogsShown_, QStringList { "save" });
        QCOMPARE(form.laDest->Caption(), folder_.filePath("other.txt").toStdString());
        // No run took place, and Qt did not move the focus to the other "D".
        QCOMPARE(form.meDest->Lines().text(), std::string("meDest"));
        QVERIFY(!QFile::exists(folder_.filePath("d.txt")));
        QCOMPARE(QApplication::focusWidget(), form.buDoLoadCopySave);
    }

    void altQEndsTheMessageLoop()
    {
        TVorlf1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QEventLoop loop;
        // The zero timer fires only once loop.exec() is running, so the key arrives while there is
        // a loop to end.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier); });
        QTimer::singleShot(5000, [&loop] { loop.exit(99); });
        // An ordinary quit makes exec return 0; the time limit above would give 99 and fail the
        // comparison.
        QCOMPARE(loop.exec(), 0);
    }

    void cancelledDialogChangesNothing()
    {
        // An empty optional is the chooser's way of saying that the user cancelled.
        TVorlf1 form(nullptr, [](const TOpenDialog&) { return std::nullopt; });
        QTest::mouseClick(form.buSpecSource, Qt::LeftButton);
        QTest::mouseClick(form.buDest, Qt::LeftButton);
        QCOMPARE(form.laSource->Caption(), std::string("(source file not yet specified)"));
        QCOMPARE(form.laDest->Caption(), std::string("(destination file not yet specified)"));
        QVERIFY(!FormTestAccess::sourceSpecified(form) && !FormTestAccess::destSpecified(form));
        QVERIFY(!form.buDoLoadCopySave->Enabled());
    }

    void pathWithAmpersandShownExactly()
    {
        const std::string path = "/tmp/Fish & Chips/a&b.txt";
        TVorlf1 form(nullptr, answers(path, path));
        QTest::mouseClick(form.buSpecSource, Qt::LeftButton);
        QTest::mouseClick(form.buDest, Qt::LeftButton);
        for (TLabel* label : { form.laSource, form.laDest }) {
            QCOMPARE(label->text(), QString::fromStdString(path));
            // The width catches what text() cannot: an "&" taken as an accelerator mark would not
            // be drawn, leaving the label narrower than the full path.
            QCOMPARE(label->width(), QFontMetrics(label->font()).horizontalAdvance(QString::fromStdString(path)));
        }
        QCOMPARE(FormTestAccess::sourceFile(form), path);
        QCOMPARE(FormTestAccess::destFile(form), path);
    }

private:
    /// Chooses source in the open dialog and dest in the save dialog, noting each shown.
    TOpenDialog::Chooser answers(const std::string& source, const std::string& dest)
    {
        // Copies both paths, since the function outlives this call's reference parameters, but
        // keeps a plain pointer to the test object for dialogsShown_.
        return [this, source, dest](const TOpenDialog& dialog) {
            // The pointer form of dynamic_cast gives nullptr for a dialog that is not a
            // TSaveDialog, so such a dialog counts as "open".
            const bool opens = dynamic_cast<const TSaveDialog*>(&dialog) == nullptr;
            dialogsShown_ << (opens ? "open" : "save");
            return std::optional<std::string>(opens ? source : dest);
        };
    }

    // Removed with its contents when the test object is destroyed, after the last test.
    QTemporaryDir folder_;
    // Kinds of dialog in the order they were shown, so a comparison also catches an extra dialog
    // or a wrong order.
    QStringList dialogsShown_;
};

QTEST_MAIN(Vorlf1RunTest)
#include "vorlf1_run_test.moc"
