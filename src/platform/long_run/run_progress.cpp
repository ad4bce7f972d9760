#include "platform/long_run/run_progress.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <algorithm>
#include <exception>

#include "platform/application/TApplication.h"
#include "platform/application/qt_text.h"
#include "platform/long_run/progress_text.h"

namespace {

// A run that ends within this many milliseconds shows no progress window.
constexpr qint64 kShowAfter = 500;
// Milliseconds between two looks at the event queue while the window shows:
// often enough for Cancel to act at once, rarely enough to cost nothing of
// the run: each look repaints, and a repaint can wait for the X server, which
// on a busy machine is slow to answer.
constexpr qint64 kRefreshEvery = 250;
// The bar's resolution: a tenth of a percent.
constexpr int kBarSteps = 1000;
// Where a run's total is unknown (a pipe, a device), the sizes the window is
// made wide enough for: below 100,000 MiB.
constexpr std::uint64_t kUnknownLargest = std::uint64_t { 99999 } << 20;

} // namespace

RunProgress::RunProgress(QWidget* window)
    : window_(window)
    , windowWasVisible_(window->isVisible())
    , blocker_(window)
    , callback_([this](massage::RunStep step, std::uint64_t done, std::uint64_t expected) {
        return reported(step, done, expected);
    })
{
    clock_.start();
}

RunProgress::~RunProgress()
{
    // A run that ended or was stopped: its progress window going is the
    // user's sign that the window takes input again, so it stays until the
    // input made during the run has been dropped; gone first, it let the
    // user's next click or key be dropped with them. A run that failed lets it
    // go now: the message box that follows is made the child of the active
    // window, which it may be, and shows until the user closes it.
    if (dialog_ != nullptr && std::uncaught_exceptions() == 0)
        blocker_.closeAfterDropping(dialog_.release());
}

bool RunProgress::reported(massage::RunStep step, std::uint64_t done, std::uint64_t expected)
{
    if (stopAsked())
        return false;
    const qint64 now = clock_.elapsed();
    if (dialog_ == nullptr) {
        if (now < kShowAfter)
            return true;
        showWindow(expected);
    } else if (step == stepShown_ && now - shownAt_ < kRefreshEvery) {
        return true;
    }
    showStep(step, done, expected);
    shownAt_ = now;
    // The program's one chance until the next report to repaint, answer the
    // window manager and see Cancel.
    QCoreApplication::processEvents();
    return !stopAsked();
}

bool RunProgress::stopAsked() const
{
    // The window gone while the run was busy: the program is ending.
    return (dialog_ != nullptr && dialog_->wasCanceled()) || (windowWasVisible_ && !window_->isVisible());
}

void RunProgress::showWindow(std::uint64_t expected)
{
    dialog_ = std::make_unique<QProgressDialog>(window_);
    dialog_->setWindowTitle(toQt(Application->Title()));
    // The bar is driven here, never through the dialog's own value, whose
    // timing logic would show it, or take events, on its own account.
    bar_ = new QProgressBar;
    dialog_->setBar(bar_);
    // Not modal: Qt would hold back the window manager's requests to close
    // the main window while a modal window shows, and closing it must end the
    // run. The blocker already keeps the user's input from the main window.
    dialog_->setWindowModality(Qt::NonModal);
    // One size for the whole run, wide enough for the longest text it can
    // show, fixed before it shows: it is centred over the main window for that
    // size, and a window resized on screen can be moved by the window system
    // to where Qt last thought it was. A step's total is at most twice the
    // source's size (each lone line end becomes a break of two bytes).
    dialog_->setLabelText(longestProgressText(expected == 0 ? kUnknownLargest : 2 * expected + 2));
    dialog_->setFixedSize(dialog_->sizeHint());
    dialog_->show();
    // The arrow back, with the busy sign: Cancel can be clicked.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

void RunProgress::showStep(massage::RunStep step, std::uint64_t done, std::uint64_t expected)
{
    stepShown_ = step;
    dialog_->setLabelText(progressText(step, done, expected));
    if (expected == 0) {
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, kBarSteps);
    bar_->setValue(static_cast<int>(std::min(done, expected) * kBarSteps / expected));
}
