// Long runs in the window: the progress window after half a second and not
// before, Cancel at each step, and input made while a run is busy.
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Vorlu1.h"
#include "form_test_access.h"
#include "form_test_files.h"
#include "platform/application/TApplication.h"
#include "slow_source.h"

namespace {

std::string repeated(const std::string& line, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

/// The progress window on view, or nullptr.
QProgressDialog* progressWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(window);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

/// Counts the progress windows shown and notes when the first one was, in
/// milliseconds from its own creation.
class ProgressShowWatch : public QObject {
public:
    ProgressShowWatch()
    {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~ProgressShowWatch() override { qApp->removeEventFilter(this); }

    std::atomic<int> shows = 0; // read by a test's own threads too
    qint64 firstShownAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr && shows++ == 0)
            firstShownAt = clock_.elapsed();
        return false;
    }

private:
    QElapsedTimer clock_;
};

/// Calls look on every pass of the event loop. During a run the loop passes
/// only where the progress window takes its events, so look sees the run from
/// inside. Any message box it meets is noted and closed, so none can block the test.
class EveryPass {
public:
    explicit EveryPass(std::function<void()> look)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, look = std::move(look)] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxSeen = box->text();
                box->close();
                return;
            }
            look();
        });
        timer_.start();
    }

    QString boxSeen;

private:
    QTimer timer_;
};

enum class View { AsBefore, Emptied, NewText };

/// Where the user cancels: at which step and by which of the progress window's ways.
enum class Way { CancelButton, Escape, CloseWindow };

void cancel(QProgressDialog* dialog, Way way)
{
    switch (way) {
    case Way::CancelButton:
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        break;
    case Way::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Way::CloseWindow:
        dialog->close(); // what the window manager's close button does
        break;
    }
}

/// Input a user might give the window while a run is busy: events made
/// ready to be queued, each with its receiver.
using Input = std::function<std::vector<std::pair<QObject*, QEvent*>>(TVorlf1& form)>;

std::vector<std::pair<QObject*, QEvent*>> clickOn(QWidget* button)
{
    const QPointF at = button->rect().center();
    const QPointF onScreen = button->mapToGlobal(at);
    return {
        { button,
            new QMouseEvent(QEvent::MouseButtonPress, at, onScreen, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier) },
        { button,
            new QMouseEvent(QEvent::MouseButtonRelease, at, onScreen, Qt::LeftButton, Qt::NoButton, Qt::NoModifier) },
    };
}

/// A key pressed and released, sent where the window system sends keys: to the window.
std::vector<std::pair<QObject*, QEvent*>> keyClick(
    TVorlf1& form, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    return {
        { form.windowHandle(), new QKeyEvent(QEvent::KeyPress, key, modifiers, text) },
        { form.windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, modifiers, text) },
    };
}

} // namespace

Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(massage::RunStep)
Q_DECLARE_METATYPE(Input)

class Vorlf1LongRunTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    void shortRunShowsOnlyTheBusyCursor()
    {
        const QString source = folder_->filePath("banana.txt");
        const QString dest = folder_->filePath("short-out.txt");
        writeFile(source, "banana\nNan");
        TVorlf1 form;
        FormTestAccess::choosePaths(form, source.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const ProgressShowWatch watch;

        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);

        QCOMPARE(watch.shows, 0);
        QCOMPARE(readFile(dest), std::string("bXX\r\nNX\r\n"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void slowRunShowsItsProgressAfterHalfASecond()
    {
        const QString dest = folder_->filePath("slow-out.txt");
        SlowSource source(folder_->filePath("slow-fifo").toStdString(), "banana\n");
        QVERIFY(source.isOpen());
        TVorlf1 form;
        FormTestAccess::choosePaths(form, folder_->filePath("slow-fifo").toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        struct {
            bool seen = false;
            QString title;
            QString label;
            int barMinimum = -1;
            int barMaximum = -1;
            Qt::WindowModality modality = Qt::ApplicationModal;
            QString cancelCaption;
            QSet<QString> steps;
            QSet<std::pair<int, int>> sizes;
        } shown;
        const ProgressShowWatch watch;
        const EveryPass pass([&] {
            QProgressDialog* dialog = progressWindow();
            if (dialog == nullptr)
                return;
            shown.steps.insert(dialog->labelText().section(':', 0, 0));
            shown.sizes.insert({ dialog->width(), dialog->height() });
            if (shown.seen)
                return;
            shown.seen = true;
            shown.title = dialog->windowTitle();
            shown.label = dialog->labelText();
            shown.barMinimum = dialog->findChild<QProgressBar*>()->minimum();
            shown.barMaximum = dialog->findChild<QProgressBar*>()->maximum();
            shown.modality = dialog->windowModality();
            shown.cancelCaption = dialog->findChild<QPushButton*>()->text();
            source.finish(); // the run can end now
        });

        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);

        QVERIFY(shown.seen);
        QCOMPARE(watch.shows, 1);
        QVERIFY2(watch.firstShownAt >= 500, qPrintable(QString("shown after %1 ms").arg(watch.firstShownAt)));
        QCOMPARE(shown.title, QString("Vorl"));
        QVERIFY2(shown.label.startsWith("Loading the source file: "), qPrintable(shown.label));
        // A FIFO's size is unknown: a busy bar.
        QCOMPARE(shown.barMinimum, 0);
        QCOMPARE(shown.barMaximum, 0);
        // Not modal: a modal window would keep the window manager's request to
        // close the main window from it; the main window's input is dropped instead.
        QCOMPARE(shown.modality, Qt::NonModal);
        QCOMPARE(shown.cancelCaption, QString("Cancel"));
        // One size through every step, whatever its text.
        QCOMPARE(shown.steps,
            QSet<QString>({ "Loading the source file", "Massaging the text", "Saving the destination file" }));
        QCOMPARE(shown.sizes.size(), 1);
        QCOMPARE(pass.boxSeen, QString());
        QVERIFY(source.linesWritten() > 0);
        QCOMPARE(readFile(dest), repeated("bXX\r\n", source.linesWritten()));
        QCOMPARE(form.meSource->Lines().text(), repeated("banana\r\n", source.linesWritten()));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // It goes once the loop has dropped the input made during the run,
        // so that what the user does after it has gone reaches the window.
        QVERIFY(progressWindow() != nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(progressWindow(), nullptr);
    }

    void cancelLeavesTheDestinationAsItWas_data()
    {
        QTest::addColumn<massage::RunStep>("step");
        QTest::addColumn<Way>("way");
        QTest::addColumn<View>("sourceView");
        QTest::addColumn<View>("destView");
        using massage::RunStep;
        QTest::newRow("loading, Cancel") << RunStep::Load << Way::CancelButton << View::AsBefore << View::AsBefore;
        QTest::newRow("loading, Escape") << RunStep::Load << Way::Escape << View::AsBefore << View::AsBefore;
        QTest::newRow("loading, progress window closed")
            << RunStep::Load << Way::CloseWindow << View::AsBefore << View::AsBefore;
        // The loaded source is whole; the massaged text is never shown half built.
        QTest::newRow("massaging, Cancel") << RunStep::Massage << Way::CancelButton << View::NewText << View::Emptied;
        QTest::newRow("saving, Cancel") << RunStep::Save << Way::CancelButton << View::NewText << View::NewText;
        QTest::newRow("saving, Escape") << RunStep::Save << Way::Escape << View::NewText << View::NewText;
    }

    void cancelLeavesTheDestinationAsItWas()
    {
        QFETCH(massage::RunStep, step);
        QFETCH(Way, way);
        QFETCH(View, sourceView);
        QFETCH(View, destView);
        const QString fifo = folder_->filePath("cancel-fifo");
        const QString dest = folder_->filePath("cancel-out.txt");
        writeFile(dest, "old contents, to be kept");
        SlowSource source(fifo.toStdString(), "banana\n");
        QVERIFY(source.isOpen());
        const QStringList namesBefore = QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        TVorlf1 form;
        FormTestAccess::choosePaths(form, fifo.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const QString stepLabel = step == massage::RunStep::Load ? "Loading the source file: "
            : step == massage::RunStep::Massage                  ? "Massaging the text: "
                                                                 : "Saving the destination file: ";
        bool cancelled = false;
        const EveryPass pass([&] {
            QProgressDialog* dialog = progressWindow();
            if (cancelled || dialog == nullptr)
                return;
            if (step != massage::RunStep::Load)
                source.finish(); // let the load end, on to the step to cancel
            // Escape acts on the active window only.
            if (dialog->labelText().startsWith(stepLabel) && QApplication::activeWindow() == dialog) {
                cancelled = true;
                cancel(dialog, way);
            }
        });

        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);
        source.finish();

        QVERIFY(cancelled);
        QCOMPARE(pass.boxSeen, QString());
        QCOMPARE(readFile(dest), std::string("old contents, to be kept"));
        QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), namesBefore);
        // Only a run cancelled after its load has read every line written.
        const std::size_t lines = sourceView == View::AsBefore ? 0 : source.linesWritten();
        const std::string newSource = repeated("banana\r\n", lines);
        const std::string newDest = repeated("bXX\r\n", lines);
        const auto expected = [](View view, const std::string& before, const std::string& after) {
            return view == View::AsBefore ? before : view == View::Emptied ? std::string() : after;
        };
        QCOMPARE(form.meSource->Lines().text(), expected(sourceView, "meSource", newSource));
        QCOMPARE(form.meDest->Lines().text(), expected(destView, "meDest", newDest));
        QCOMPARE(progressWindow(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The window is ready for the next run, once the event loop has taken
        // what waited, as it has before a person's next click.
        QCoreApplication::processEvents();
        const QString plain = folder_->filePath("plain.txt");
        writeFile(plain, "an\n");
        FormTestAccess::choosePaths(form, plain.toStdString(), dest.toStdString());
        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);
        QCOMPARE(readFile(dest), std::string("X\r\n"));
    }

    void inputDuringARunStartsNothing_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<bool>("whileShown"); // the input comes while the progress window shows
        const Input clickDoIt = [](TVorlf1& form) { return clickOn(form.buDoLoadCopySave); };
        const Input clickSource = [](TVorlf1& form) { return clickOn(form.buSpecSource); };
        const Input spaceOnDoIt = [](TVorlf1& form) { return keyClick(form, Qt::Key_Space, Qt::NoModifier, " "); };
        const Input altS = [](TVorlf1& form) { return keyClick(form, Qt::Key_S, Qt::AltModifier, "s"); };
        // Before the progress window shows, the input waits in the queue until
        // the run is over; once it shows, its window takes events while the
        // run goes on.
        for (const bool whileShown : { false, true }) {
            const char* const when = whileShown ? "while the progress shows" : "before the progress shows";
            QTest::addRow("click on Do it, %s", when) << clickDoIt << whileShown;
            QTest::addRow("click on Source, %s", when) << clickSource << whileShown;
            QTest::addRow("Space on Do it, %s", when) << spaceOnDoIt << whileShown;
            QTest::addRow("Alt+S, %s", when) << altS << whileShown;
        }
    }

    void inputDuringARunStartsNothing()
    {
        QFETCH(Input, input);
        QFETCH(bool, whileShown);
        const QString fifo = folder_->filePath("input-fifo");
        const QString dest = folder_->filePath("input-out.txt");
        QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
        // The write end is open before the run opens the FIFO, so the run waits for bytes.
        const int writeEnd = ::open(fifo.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writeEnd >= 0);
        int dialogsShown = 0;
        TVorlf1 form(nullptr, [&dialogsShown](const TOpenDialog&) {
            ++dialogsShown;
            return std::optional<std::string>();
        });
        FormTestAccess::choosePaths(form, fifo.toStdString(), dest.toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.buDoLoadCopySave->setFocus();

        // While the run waits for its source, the input reaches the queue from
        // outside, as the window system's would; then the source comes.
        const std::vector<std::pair<QObject*, QEvent*>> events = input(form);
        const ProgressShowWatch watch;
        bool postedWhileShown = false;
        int linesWritten = 0;
        std::thread user([&events, &watch, &postedWhileShown, &linesWritten, writeEnd, whileShown] {
            using namespace std::chrono_literals;
            const auto writeLine = [&] {
                [[maybe_unused]] const auto written = ::write(writeEnd, "an\n", 3);
                ++linesWritten;
            };
            std::this_thread::sleep_for(100ms);
            // The run shows its progress only once it has bytes to report:
            // they trickle in until it does.
            while (whileShown && watch.shows == 0 && linesWritten < 400) {
                writeLine();
                std::this_thread::sleep_for(25ms);
            }
            postedWhileShown = watch.shows > 0;
            for (const auto& [receiver, event] : events)
                QCoreApplication::postEvent(receiver, event);
            std::this_thread::sleep_for(100ms);
            writeLine();
            ::close(writeEnd);
        });
        const EveryPass pass([] {});

        QTest::mouseClick(form.buDoLoadCopySave, Qt::LeftButton);
        user.join();
        // Whatever the input could still start would start here. A second
        // run would find the FIFO without a writer, and write nothing.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(postedWhileShown, whileShown);
        QCOMPARE(readFile(dest), repeated("X\r\n", static_cast<std::size_t>(linesWritten)));
        QCOMPARE(dialogsShown, 0);
        QCOMPARE(pass.boxSeen, QString());
        QCOMPARE(form.meDest->Lines().text(), repeated("X\r\n", static_cast<std::size_t>(linesWritten)));
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

QTEST_MAIN(Vorlf1LongRunTest)
#include "vorlf1_long_run_test.moc"
