// Ending the program: "&Quit" and closing the window from its frame both end
// the message loop that Run runs, with no question asked; ending it during a
// run cancels the run first.
#include <QProgressDialog>
#include <QtTest>

#include "Vorlu1.h"
#include "form_test_access.h"
#include "form_test_files.h"
#include "platform/application/TApplication.h"
#include "slow_source.h"

class Vorlf1QuitTest : public QObject {
    Q_OBJECT
private slots:
    // First: a Terminate below is final for the application object.
    void endingDuringARunCancelsIt_data()
    {
        QTest::addColumn<bool>("byClosingTheWindow");
        QTest::newRow("the program told to quit, as at the end of a session") << false;
        QTest::newRow("the main window closed") << true;
    }

    void endingDuringARunCancelsIt()
    {
        QFETCH(bool, byClosingTheWindow);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dest = folder.filePath("out.txt");
        writeFile(dest, "old contents, to be kept");
        SlowSource source(folder.filePath("fifo").toStdString(), "banana\n");
        QVERIFY(source.isOpen());
        const QStringList namesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
        TVorlf1* form = nullptr;
        Application->CreateForm(form);
        QVERIFY(form != nullptr);
        FormTestAccess::choosePaths(*form, folder.filePath("fifo").toStdString(), dest.toStdString());

        QTimer::singleShot(0, form, [form] { QTest::mouseClick(form->buDoLoadCopySave, Qt::LeftButton); });
        // Looks on every pass of the loop, which during the run means inside
        // the progress window's event processing.
        bool ended = false;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, [form, byClosingTheWindow, &ended] {
            if (ended || form->findChild<QProgressDialog*>() == nullptr)
                return;
            ended = true;
            if (byClosingTheWindow)
                form->close();
            else
                QCoreApplication::quit();
        });
        look.start();
        bool hung = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&hung, &source] {
            hung = true;
            source.finish();
            QCoreApplication::exit(1);
        });
        watchdog.start(10000);

        Application->Run();
        source.finish();

        QVERIFY(ended);
        QVERIFY(!hung);
        QCOMPARE(readFile(dest), std::string("old contents, to be kept"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), namesBefore);
    }

    void endsTheMessageLoop_data()
    {
        QTest::addColumn<bool>("byQuitButton");
        // Closing first: a Terminate is final for the application object.
        QTest::newRow("window closed from its frame") << false;
        QTest::newRow("Quit clicked") << true;
    }

    void endsTheMessageLoop()
    {
        QFETCH(bool, byQuitButton);
        TVorlf1* form = nullptr;
        Application->CreateForm(form);
        QVERIFY(form != nullptr);
        bool acted = false;
        QTimer::singleShot(0, form, [form, byQuitButton, &acted] {
            acted = true;
            if (byQuitButton)
                QTest::mouseClick(form->buQuit, Qt::LeftButton);
            else
                form->close(); // what the frame's close button, Alt+F4 and the system menu do
        });
        bool hung = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&hung] {
            hung = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(10000);

        Application->Run();

        QVERIFY(acted); // the loop ran, and ended by what the user did
        QVERIFY(!hung);
    }
};

QTEST_MAIN(Vorlf1QuitTest)
#include "vorlf1_quit_test.moc"
