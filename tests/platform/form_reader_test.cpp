// Reading a stored layout: names that must be known, the order of creation and
// OnCreate, scaling to the display's text height, and the accelerators.
#include <QtTest>
#include <cstdio>
#include <functional>

#include "offscreen_screen.h"
#include "platform/form/TForm.h"
#include "platform/form/form_reader.h"
#include "test_form.h"

using LayoutChange = std::function<void(FormLayout&)>;
// Lets a QVariant hold a LayoutChange, which the "change" column and its QFETCH rely on.
Q_DECLARE_METATYPE(LayoutChange)

namespace {

// The same string starts the child in scaledToTheTextHeight and is matched in main; the child
// takes no other argument.
const char* const kChildFlag = "--build-and-measure";

// In the child: builds the test form on this process's screen and prints the
// text height its font renders at, buBravo's geometry, the client size and
// the window's place.
int buildAndMeasure(int argc, char** argv)
{
    QApplication application(argc, argv);
    TTestForm form;
    const QRect bravo = form.buBravo->geometry();
    // The order is a contract with scaledToTheTextHeight, which picks the numbers by index: 0 is
    // the text height, 1 to 4 the button's rectangle, 5 and 6 the client size, 7 and 8 the
    // window's place.
    std::printf("%d %d %d %d %d %d %d %d %d\n", QFontMetrics(form.Font()).height(), bravo.x(), bravo.y(), bravo.width(),
        bravo.height(), form.ClientWidth(), form.ClientHeight(), form.Left(), form.Top());
    return 0;
}

} // namespace

class FormReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Each row spoils one thing in an otherwise good layout and gives the exact message expected.
    // components[1] is buBeta, so the rows that change it name buBeta unless the name itself is
    // what is spoilt.
    void unknownNameFailsAtStartUp_data()
    {
        QTest::addColumn<LayoutChange>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("class") << LayoutChange([](FormLayout& l) { l.components[1].className = "TCheckBox"; })
                               << "Class TCheckBox not found";
        QTest::newRow("component without a field")
            << LayoutChange([](FormLayout& l) { l.components[1].name = "buGamma"; })
            << "Component buGamma has no field in the form";
        // The events go too, so that the class not fitting the field is all that is wrong in this
        // row and no event lookup on a label can be what fails.
        QTest::newRow("field of another class") << LayoutChange([](FormLayout& l) {
            l.components[1].className = "TLabel";
            l.components[1].events.clear();
        }) << "Field buBeta cannot hold a TLabel";
        // The last component stored is buSalt, so dropping it leaves that field with nothing to
        // fill it.
        QTest::newRow("field without a component") << LayoutChange([](FormLayout& l) { l.components.pop_back(); })
                                                   << "Field buSalt has no component in the stored layout";
        QTest::newRow("component's handler")
            << LayoutChange([](FormLayout& l) { l.components[1].events[0].handler = "buBetaClik"; })
            << "Handler buBetaClik of buBeta.OnClick not found";
        QTest::newRow("component's event")
            << LayoutChange([](FormLayout& l) { l.components[1].events[0].event = "OnDblClick"; })
            << "buBeta has no event OnDblClick";
        QTest::newRow("form's handler") << LayoutChange([](FormLayout& l) { l.events[0].handler = "FormCreated"; })
                                        << "Handler FormCreated of TestForm.OnCreate not found";
        // Added beside the events already there, with a handler name the layout uses elsewhere, so
        // only the event name is unknown.
        QTest::newRow("form's event") << LayoutChange([](FormLayout& l) {
            l.events.push_back({ "OnPaint", "FormCreate" });
        }) << "TestForm has no event OnPaint";
        QTest::newRow("colour") << LayoutChange([](FormLayout& l) { l.color = "clMoneyGreen"; })
                                << "Colour clMoneyGreen not found";
    }

    void unknownNameFailsAtStartUp()
    {
        QFETCH(LayoutChange, change);
        QFETCH(QString, message);
        FormLayout layout = testLayout();
        // Works on this row's own copy of the layout, so no change carries over into the next row.
        change(layout);
        try {
            TTestForm form(layout);
            QFAIL("the form was built");
        } catch (const ELayoutError& failure) {
            QCOMPARE(QString(failure.what()), message);
        }
    }

    void onCreateRunsOnceWhenEveryComponentIsRead()
    {
        TTestForm form;
        QVERIFY(form.everyFieldFilledAtCreate);
        // The whole list is compared: a second FormCreate, or another recorded handler run while
        // the form is built, fails here as well.
        QCOMPARE(form.calls, std::vector<std::string> { "FormCreate" });
    }

    void componentsInStoredOrderOwnedByTheForm()
    {
        TTestForm form;
        QCOMPARE(form.Components().size(), std::size_t(4));
        QCOMPARE(form.Components()[0], static_cast<QObject*>(form.laText));
        QCOMPARE(form.Components()[3], static_cast<QObject*>(form.buSalt));
        // As a child of the form in Qt's sense, the button is deleted along with it.
        QCOMPARE(form.buBeta->parent(), &form);
        QCOMPARE(form.buBeta->objectName(), QString("buBeta"));
    }

    void scaledToTheTextHeight_data()
    {
        // Each case builds the form in a child process on a screen of the
        // case's dots an inch, where its font renders at the case's height.
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<QRect>("buBravo");
        QTest::addColumn<QSize>("client");
        QTest::newRow("as stored") << 96 << 13 << QRect(96, 30, 75, 25) << QSize(200, 100);
        // The factor is the ratio of text heights, 26 / 13 = 2, and not that of the dots an inch,
        // 204 / 96 = 2.125, which would put the left edge at 204 instead of 192.
        QTest::newRow("twice") << 204 << 26 << QRect(192, 60, 150, 50) << QSize(400, 200);
        // 96 * 14 / 13 = 103.4, 30 * 14 / 13 = 32.3, 75 * 14 / 13 = 80.8, 25 * 14 / 13 = 26.9
        QTest::newRow("rounded to the nearest") << 108 << 14 << QRect(103, 32, 81, 27) << QSize(215, 108);
        // 96 * 10 / 13 = 73.8, 30 * 10 / 13 = 23.1, 75 * 10 / 13 = 57.7, 25 * 10 / 13 = 19.2; the
        // client size gives 153.8 and 76.9.
        QTest::newRow("smaller") << 84 << 10 << QRect(74, 23, 58, 19) << QSize(154, 77);
    }

    void scaledToTheTextHeight()
    {
        QFETCH(int, dpi);
        QFETCH(int, textHeight);
        QFETCH(QRect, buBravo);
        QFETCH(QSize, client);
        QTemporaryDir folder;
        const QProcessEnvironment environment
            = offscreenScreenEnvironment(folder, OffscreenScreen { .logicalDpi = dpi });
        QVERIFY(!environment.isEmpty());
        const QStringList numbers = childOutput(environment, { kChildFlag });
        // Checked before any indexing, so a child that printed too little fails here instead of
        // reading past the list.
        QCOMPARE(numbers.size(), 9);
        // Comes before the geometry: if the font renders at another height on this machine, the
        // failure names that cause and not the rectangles that follow from it.
        QCOMPARE(numbers[0].toInt(), textHeight);
        QCOMPARE(QRect(numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt(), numbers[4].toInt()), buBravo);
        QCOMPARE(QSize(numbers[5].toInt(), numbers[6].toInt()), client);
        // The window's place on the screen is not scaled.
        QCOMPARE(QPoint(numbers[7].toInt(), numbers[8].toInt()), QPoint(10, 20));
    }

    void fontStandsInForTheStoredOne()
    {
        TTestForm form;
        QCOMPARE(form.Font().pointSize(), 8);
        QCOMPARE(QFontMetrics(form.Font()).height(), 13);
        QCOMPARE(form.buBeta->font(), form.Font());
    }

    void tabOrderAsStored()
    {
        TTestForm form;
        form.show();
        // Without an active window QApplication::focusWidget() is null, and the comparisons and
        // key clicks below need a real one.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.buBravo);
        // Focus starts on buBravo, so the third Tab has to wrap round to it. This order differs
        // from that of the components, where buBeta comes before the others named here, and the
        // label is never stopped at.
        const QList<QWidget*> expected { form.buBeta, form.buSalt, form.buBravo };
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // buBeta and buBravo both mark B, buBeta being the first. An empty "clicked" means that no
    // handler may run.
    void altLetterClicksTheFirstEnabledMarkingIt_data()
    {
        QTest::addColumn<bool>("betaEnabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("first of two") << true << int(Qt::Key_B) << int(Qt::AltModifier) << "buBetaClick";
        QTest::newRow("first disabled") << false << int(Qt::Key_B) << int(Qt::AltModifier) << "buBravoClick";
        QTest::newRow("with shift") << true << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ShiftModifier)
                                    << "buBetaClick";
        QTest::newRow("no alt") << true << int(Qt::Key_B) << int(Qt::NoModifier) << "";
        QTest::newRow("with control") << true << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ControlModifier) << "";
        QTest::newRow("&& marks nothing") << true << int(Qt::Key_P) << int(Qt::AltModifier) << "";
        QTest::newRow("labels click nothing") << true << int(Qt::Key_C) << int(Qt::AltModifier) << "";
    }

    void altLetterClicksTheFirstEnabledMarkingIt()
    {
        QFETCH(bool, betaEnabled);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, clicked);
        TTestForm form;
        form.buBeta->setEnabled(betaEnabled);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* focusBefore = QApplication::focusWidget();
        // Building the form has already recorded FormCreate, which would otherwise stand ahead of
        // the click.
        form.calls.clear();

        QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // An empty name has to become an empty list; a list holding one empty string would never
        // match a form that recorded nothing.
        const std::vector<std::string> expected
            = clicked.isEmpty() ? std::vector<std::string> {} : std::vector<std::string> { clicked.toStdString() };
        QCOMPARE(form.calls, expected);
        // Qt's own mnemonics would move the focus to a button sharing the letter.
        QCOMPARE(QApplication::focusWidget(), focusBefore);
    }

    // Where two buttons share a letter, Qt's own shortcuts take turns between them on repeated
    // presses. Here each of three presses must click buBeta, and just once. The key goes to
    // whichever widget has the focus, where the test above sends it to the form.
    void altLetterAgainClicksTheSameButton()
    {
        TTestForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.calls.clear();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(form.calls, (std::vector<std::string> { "buBetaClick", "buBetaClick", "buBetaClick" }));
    }
};

int main(int argc, char** argv)
{
    // Decided before anything else is built: the child makes its own QApplication, of which a
    // process may have only one, and qExec would reject the flag as an unknown option.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return buildAndMeasure(argc, argv);
    QApplication application(argc, argv);
    FormReaderTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "form_reader_test.moc"
