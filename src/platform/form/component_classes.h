#pragma once

#include <string>

#include "platform/application/event_handler.h"
#include "platform/dialogs/TOpenDialog.h"

class QObject;
class QWidget;

/// Creates a component of the stored class className ("TLabel", "TButton",
/// "TMemo", "TOpenDialog", "TSaveDialog"), owned by form; a file dialog
/// chooses with chooser. Fails with ELayoutError for any other class name.
QObject* createComponent(const std::string& className, QWidget* form, const TOpenDialog::Chooser& chooser);

/// Binds the component's event named event (a button's "OnClick") to handler.
/// Fails with ELayoutError when the component has no such event.
void bindComponentEvent(QObject* component, const std::string& event, TNotifyEvent handler);
