// Choosing the files: the run lock's state table, driven through the buttons
// with the dialogs answered by the test, cancelling included.
#include <QtTest>
#include <deque>
#include <optional>
#include <string>

#include "Vorlu1.h"
#include "form_test_access.h"

namespace {

// The captions expected while a path is not chosen; kExplainLock is expected in every state, even
// once the run is unlocked.
const std::string kNoSource = "(source file not yet specified)";
const std::string kNoDest = "(destination file not yet specified)";
const std::string kExplainLock = "You must specify source and destination files before you can click \"Do it\".";

} // namespace

// The form gets a function that answers in place of its file dialogs, so a click on a button runs
// through to the new state without a dialog to operate. stateTable feeds that function from
// answers_, one answer for each click; the other tests keep queues of their own.
class Vorlf1FileChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void stateTable_data()
    {
        // Steps: S and D choose a source and a destination (the path given
        // after them), s and d open the dialog and cancel it.
        QTest::addColumn<QStringList>("steps");
        // An empty path here means not chosen: stateTable then expects the flag to be false and
        // the label to show its start-up text.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("doItEnabled");

        QTest::newRow("start") << QStringList {} << ""
                               << "" << false;
        QTest::newRow("source only") << QStringList { "S/a/in.txt" } << "/a/in.txt"
                                     << "" << false;
        QTest::newRow("destination only") << QStringList { "D/b/out.txt" } << ""
                                          << "/b/out.txt" << false;
        QTest::newRow("source, then destination") << QStringList { "S/a/in.txt", "D/b/out.txt" } << "/a/in.txt"
                                                  << "/b/out.txt" << true;
        QTest::newRow("destination, then source") << QStringList { "D/b/out.txt", "S/a/in.txt" } << "/a/in.txt"
                                                  << "/b/out.txt" << true;
        QTest::newRow("cancel in start") << QStringList { "s", "d" } << ""
                                         << "" << false;
        // The cancel rows expect an earlier choice to survive: after S/a/in.txt, s and d leave the
        // source at /a/in.txt and the destination unset.
        QTest::newRow("cancel in source only") << QStringList { "S/a/in.txt", "s", "d" } << "/a/in.txt"
                                               << "" << false;
        QTest::newRow("cancel in destination only") << QStringList { "D/b/out.txt", "s", "d" } << ""
                                                    << "/b/out.txt" << false;
        QTest::newRow("cancel in both") << QStringList { "S/a/in.txt", "D/b/out.txt", "s", "d" } << "/a/in.txt"
                                        << "/b/out.txt" << true;
        // Two choices of the same kind do not unlock the run; it takes one of each.
        QTest::newRow("source chosen again") << QStringList { "S/a/first.txt", "S/a/second.txt" } << "/a/second.txt"
                                             << "" << false;
        // The second round comes in the opposite order, and the last path of each kind counts.
        QTest::newRow("both chosen again")
            << QStringList { "S/a/in.txt", "D/b/out.txt", "D/c/other.txt", "S/c/next.txt" } << "/c/next.txt"
            << "/c/other.txt" << true;
        // Equal paths are accepted at this point, and the run is unlocked.
        QTest::newRow("same file in both") << QStringList { "S/a/same.txt", "D/a/same.txt" } << "/a/same.txt"
                                           << "/a/same.txt" << true;
        // In a caption & can mark a shortcut key, so this row checks that the labels give the path
        // back with no ampersand lost or doubled.
        QTest::newRow("spaces and ampersands") << QStringList { "S/x y/&a&&b.txt", "D/x y/c & d" } << "/x y/&a&&b.txt"
                                               << "/x y/c & d" << true;
    }

    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(bool, doItEnabled);

        TVorlf1 form(nullptr, [this](const TOpenDialog&) {
            // Copied, not referenced: pop_front destroys the element. A nullopt answer stands for
            // a cancelled dialog.
            const auto answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        for (const QString& step : steps) {
            // Length, not case, decides what is answered: "S/a/in.txt" queues "/a/in.txt", while a
            // lone "s" queues nullopt.
            answers_.push_back(step.size() > 1 ? std::optional(step.mid(1).toStdString()) : std::nullopt);
            // Both cases of the letter press the same button, since cancelling needs the dialog
            // opened too.
            const bool chooseSource = step.front().toLower() == 's';
            QTest::mouseClick(chooseSource ? form.buSpecSource : form.buDest, Qt::LeftButton);
            // The click is handled before mouseClick returns, so an answer still queued means that
            // no dialog was asked for, and it would be handed to the wrong step next.
            QVERIFY(answers_.empty());
        }

        QCOMPARE(FormTestAccess::sourceFile(form), source.toStdString());
        QCOMPARE(FormTestAccess::destFile(form), dest.toStdString());
        QCOMPARE(FormTestAccess::sourceSpecified(form), !source.isEmpty());
        QCOMPARE(FormTestAccess::destSpecified(form), !dest.isEmpty());
        QCOMPARE(form.laSource->Caption(), source.isEmpty() ? kNoSource : source.toStdString());
        QCOMPARE(form.laDest->Caption(), dest.isEmpty() ? kNoDest : dest.toStdString());
        QCOMPARE(form.buDoLoadCopySave->Enabled(), doItEnabled);
        QCOMPARE(form.laExplainLock->Caption(), kExplainLock);
        QVERIFY(form.laExplainLock->isVisibleTo(&form));
    }

    void dialogOpensWithTheNameLastChosenInIt()
    {
        std::deque<std::string> shownWith;
        std::deque<std::optional<std::string>> answers { "/a/first.txt", std::nullopt, "/a/second.txt" };
        TVorlf1 form(nullptr, [&](const TOpenDialog& dialog) {
            // Noted before the answer is given, so this is the name the dialog opens with, not the
            // one chosen in it.
            shownWith.push_back(dialog.FileName());
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(form.buSpecSource, Qt::LeftButton);
        // The first opening has no name yet. The second shows the first choice and is cancelled,
        // so the third shows that same choice again.
        QCOMPARE(shownWith, (std::deque<std::string> { "", "/a/first.txt", "/a/first.txt" }));
        QCOMPARE(form.OpenDialog1->FileName(), std::string("/a/second.txt"));
        // The destination's dialog keeps a name of its own, which choosing sources leaves empty.
        QCOMPARE(form.SaveDialog1->FileName(), std::string());
    }

    void choosingTouchesNoFile()
    {
        QTemporaryDir folder;
        // Neither file exists, so the choice has to work without opening or finding them.
        const std::string source = folder.filePath("missing source.txt").toStdString();
        const std::string dest = folder.filePath("missing destination.txt").toStdString();
        std::deque<std::string> answers { source, dest };
        TVorlf1 form(nullptr, [&](const TOpenDialog&) {
            const auto answer = answers.front();
            answers.pop_front();
            return std::optional(answer);
        });
        QTest::mouseClick(form.buSpecSource, Qt::LeftButton);
        QTest::mouseClick(form.buDest, Qt::LeftButton);
        // Shows that both choices were taken; otherwise the folder would be empty below simply
        // because nothing had happened.
        QVERIFY(form.buDoLoadCopySave->Enabled());
        // A destination created at the moment of choosing would be listed here.
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {});
    }

private:
    // Holds at most one answer while the steps go as expected: pushed just before a click and
    // taken by the form's function during it.
    std::deque<std::optional<std::string>> answers_;
};

QTEST_MAIN(Vorlf1FileChoiceTest)
#include "vorlf1_file_choice_test.moc"
