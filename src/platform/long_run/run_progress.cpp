#include "platform/long_run/run_progress.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <algorithm>

#include "platform/application/TApplication.h"
#include "platform/application/qt_text.h"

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

QString stepText(massage::RunStep step)
{
    switch (step) {
    case massage::RunStep::Load:
        return QStringLiteral("Loading the source file");
    case massage::RunStep::Massage:
        return QStringLiteral("Massaging the text");
    case massage::RunStep::Save:
        return QStringLiteral("Saving the destination file");
    }
    return {};
}

QString sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = 1 << 20;
    if (bytes < kMiB)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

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

RunProgress::~RunProgress() = default;

bool RunProgress::reported(massage::RunStep step, std::uint64_t done, std::uint64_t expected)
{
    if (stopAsked())
        return false;
    const qint64 now = clock_.elapsed();
    if (dialog_ == nullptr) {
        if (now < kShowAfter)
            return true;
        showWindow();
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

void RunProgress::showWindow()
{
    dialog_ = std::make_unique<QProgressDialog>(window_);
    dialog_->setWindowTitle(toQt(Application->Title()));
    // The bar is driven here, never through the dialog's own value, whose
    // timing logic would show it, or take events, on its own account.
    bar_ = new QProgressBar;
    dialog_->setBar(bar_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    // The arrow back, with the busy sign: Cancel can be clicked.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

void RunProgress::showStep(massage::RunStep step, std::uint64_t done, std::uint64_t expected)
{
    stepShown_ = step;
    if (expected == 0) {
        bar_->setRange(0, 0);
        dialog_->setLabelText(QStringLiteral("%1: %2").arg(stepText(step), sizeText(done)));
        return;
    }
    done = std::min(done, expected);
    bar_->setRange(0, kBarSteps);
    bar_->setValue(static_cast<int>(done * kBarSteps / expected));
    dialog_->setLabelText(QStringLiteral("%1: %2 of %3").arg(stepText(step), sizeText(done), sizeText(expected)));
}
