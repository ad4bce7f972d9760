#include "platform/long_run/busy_cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The run that follows blocks the loop; let the new cursor reach the
    // window system now, without taking any of the user's input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
