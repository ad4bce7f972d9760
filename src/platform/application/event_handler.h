#pragma once

#include <functional>

class QObject;

/// An event handler: called with the control the event happened to.
using TNotifyEvent = std::function<void(QObject* sender)>;

/// Calls handler (when set) with sender. A failure (std::exception) leaving the
/// handler stops here and is shown by the application object, so that Qt's
/// event loop never sees it and the program carries on.
void callHandler(const TNotifyEvent& handler, QObject* sender);
