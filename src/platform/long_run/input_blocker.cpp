#include "platform/long_run/input_blocker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/application/window_membership.h"

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Rounds of event processing at the end, enough to drain what the window
// system delivered during a run; a bound, because timers that fire again and
// again would keep the dispatcher busy for ever.
constexpr int kMostDrainRounds = 16;

} // namespace

/// Drops the window's input while installed on the application.
class InputBlocker::Filter : public QObject {
public:
    explicit Filter(QWidget* window)
        : QObject(QCoreApplication::instance())
        , window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    /// Stays until the event loop next runs, then takes what is waiting,
    /// dropping the window's input among it, and goes. Runs no handler now:
    /// the owner may be ending while an exception passes.
    void dropWhatWaitsThenGo()
    {
        QTimer::singleShot(0, this, [this] {
            QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            for (int round = 0; round < kMostDrainRounds && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
            }
            // The window system learns that it has gone only after the filter has.
            delete shownMeanwhile_.data();
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
    }

    void closeAfterDropping(QWidget* shownMeanwhile) { shownMeanwhile_ = shownMeanwhile; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()) || !belongsToWindow(watched, window_))
            return QObject::eventFilter(watched, event);
        // A key taken here must not be offered to Qt's shortcuts instead.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    QPointer<QWidget> window_;
    // May go before: a child of the window, which may close meanwhile.
    QPointer<QWidget> shownMeanwhile_;
};

InputBlocker::InputBlocker(QWidget* window)
    : filter_(new Filter(window))
{
}

void InputBlocker::closeAfterDropping(QWidget* shownMeanwhile)
{
    if (filter_)
        filter_->closeAfterDropping(shownMeanwhile);
    else
        delete shownMeanwhile;
}

InputBlocker::~InputBlocker()
{
    if (filter_)
        filter_->dropWhatWaitsThenGo();
}
