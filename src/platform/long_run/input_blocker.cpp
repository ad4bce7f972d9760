#include "platform/long_run/input_blocker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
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

InputBlocker::InputBlocker(QWidget* window)
    : window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    // Input that arrived while nothing looked at the queue goes through the
    // filter now, and is dropped, before the filter goes.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < kMostDrainRounds && dispatcher->processEvents(QEventLoop::AllEvents); ++round) { }
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (!isUserInput(event->type()) || !belongsToWindow(watched, window_))
        return QObject::eventFilter(watched, event);
    // A key taken here must not be offered to Qt's shortcuts instead.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}
