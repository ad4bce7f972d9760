// Ending the program: "&Quit" and closing the window from its frame both end
// the message loop that Run runs, with no question asked.
#include <QtTest>

#include "Vorlu1.h"
#include "platform/TApplication.h"

class Vorlf1QuitTest : public QObject {
    Q_OBJECT
private slots:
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
