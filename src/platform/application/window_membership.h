#pragma once

class QObject;
class QWidget;

/// Whether watched, an object an application-wide event filter sees an event
/// for, is part of window: one of its widgets, or the window system's window
/// under it, which keys reach before its widgets. Nothing is part of no
/// window (null, as a guarded pointer to a window that has gone).
bool belongsToWindow(const QObject* watched, const QWidget* window);
