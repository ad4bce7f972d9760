#include "platform/application/window_membership.h"

#include <QWidget>
#include <QWindow>

bool belongsToWindow(const QObject* watched, const QWidget* window)
{
    // A window that has gone (a form closed before a filter let go) has nothing.
    if (window == nullptr)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
        return widget->window() == window;
    if (const auto* handle = qobject_cast<const QWindow*>(watched))
        return handle == window->windowHandle();
    return false;
}
