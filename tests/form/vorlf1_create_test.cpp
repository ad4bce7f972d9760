// The window right after start-up, as FormCreate leaves it.
#include <QtTest>

#include "Vorlu1.h"
#include "form_test_access.h"
#include "platform/application/TApplication.h"

// Each test that looks at a window builds its own TVorlf1, so no click, focus change or chosen
// path carries over to the next. Application is shared by them all.
class Vorlf1CreateTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The lower-case title differs from the "Vorl" that
    // windowAndApplication expects, so that test cannot pass on the value set here.
    void initTestCase() { Application->setTitle("vorl"); }

    // textsAfterStartUp runs once for each row. A name is the component's object name, and the &
    // in a button's caption is part of the text compared.
    void textsAfterStartUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("caption");
        QTest::newRow("laSource") << "laSource" << QByteArray("(source file not yet specified)");
        QTest::newRow("laDest") << "laDest" << QByteArray("(destination file not yet specified)");
        QTest::newRow("laExplainLock")
            << "laExplainLock"
            << QByteArray("You must specify source and destination files before you can click \"Do it\".");
        QTest::newRow("laInst1") << "laInst1" << QByteArray("A program to copy text from one file to another,");
        QTest::newRow("laInst2") << "laInst2" << QByteArray("massaging the contents along the way");
        QTest::newRow("buSpecSource") << "buSpecSource" << QByteArray("&Source");
        QTest::newRow("buDest") << "buDest" << QByteArray("&Destination");
        QTest::newRow("buQuit") << "buQuit" << QByteArray("&Quit");
        QTest::newRow("buDoLoadCopySave") << "buDoLoadCopySave" << QByteArray("&Do it");
    }

    void textsAfterStartUp()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, caption);
        TVorlf1 form;
        // An unknown name gives null, which fails both casts and so ends in QFAIL rather than a
        // crash.
        QObject* component = form.findChild<QObject*>(name);
        if (auto* label = qobject_cast<TLabel*>(component))
            QCOMPARE(label->Caption(), caption.toStdString());
        else if (auto* button = qobject_cast<TButton*>(component))
            QCOMPARE(button->Caption(), caption.toStdString());
        else
            QFAIL("no such label or button");
    }

    void windowAndApplication()
    {
        TVorlf1 form;
        QCOMPARE(form.Caption(), std::string("Vorl, version 27 Jly 2011"));
        QCOMPARE(form.windowTitle(), QString("Vorl, version 27 Jly 2011"));
        QCOMPARE(Application->Title(), std::string("Vorl"));
        QCOMPARE(form.objectName(), QString("Vorlf1"));
    }

    void runLockAndFlags()
    {
        TVorlf1 form;
        QVERIFY(!form.buDoLoadCopySave->Enabled());
        QVERIFY(form.buSpecSource->Enabled() && form.buDest->Enabled() && form.buQuit->Enabled());
        QVERIFY(!FormTestAccess::sourceSpecified(form));
        QVERIFY(!FormTestAccess::destSpecified(form));
        QCOMPARE(FormTestAccess::sourceFile(form), std::string());
        QCOMPARE(FormTestAccess::destFile(form), std::string());
        // The form is never shown here, so isVisible would be false whatever the label's state;
        // isVisibleTo tells whether it would show along with the form.
        QVERIFY(form.laExplainLock->isVisibleTo(&form));
    }

    void viewSettings()
    {
        TVorlf1 form;
        for (TMemo* view : { form.meSource, form.meDest }) {
            QVERIFY(!view->WantReturns());
            QVERIFY(!view->WordWrap());
            QCOMPARE(view->ScrollBars(), ssBoth);
            QVERIFY(!view->TabStop());
        }
        QVERIFY(form.meSource->ReadOnly());
        QVERIFY(!form.meDest->ReadOnly());
        // Each view starts with its own name as its text, which counts as one line.
        QCOMPARE(form.meSource->Lines().text(), std::string("meSource"));
        QCOMPARE(form.meDest->Lines().text(), std::string("meDest"));
        QCOMPARE(form.meSource->Lines().count(), std::size_t(1));
    }

    void focusOnSourceAfterShow()
    {
        TVorlf1 form;
        form.show();
        // The application has no focus widget to compare until one of its windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.buSpecSource);
    }

    void tabMovesAmongTheButtons_data()
    {
        QTest::addColumn<bool>("doItEnabled");
        QTest::addColumn<QStringList>("order");
        // Focus starts on buSpecSource, so the first Tab reaches buDest, and the repeated buDest
        // at the end proves that the order wraps round. The locked row lacks buDoLoadCopySave
        // because Tab passes over a disabled button; neither row has the views, whose TabStop is
        // off.
        QTest::newRow("locked") << false << QStringList { "buDest", "buQuit", "buSpecSource", "buDest" };
        QTest::newRow("unlocked") << true
                                  << QStringList { "buDest", "buQuit", "buDoLoadCopySave", "buSpecSource", "buDest" };
    }

    void tabMovesAmongTheButtons()
    {
        QFETCH(bool, doItEnabled);
        QFETCH(QStringList, order);
        TVorlf1 form;
        // These paths need not exist: choosePaths only fills in the form's fields and enables the
        // button, and nothing here starts a run.
        if (doItEnabled)
            FormTestAccess::choosePaths(form, "/tmp/a", "/tmp/b");
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        for (const QString& next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
        }
        // The last Tab left the focus on buDest, the last name in order, so one step back must
        // reach the name before it: index 2 of 4 when locked, 3 of 5 when unlocked, buSpecSource
        // both times.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[order.size() - 2]);
    }

    void viewTakesTheFocusOnlyWhenClicked()
    {
        TVorlf1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A scroll area takes its mouse events through its viewport, so the click is sent there,
        // while the focus is expected on the view itself.
        QTest::mouseClick(form.meDest->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(QApplication::focusWidget(), form.meDest);
    }
};

QTEST_MAIN(Vorlf1CreateTest)
#include "vorlf1_create_test.moc"
