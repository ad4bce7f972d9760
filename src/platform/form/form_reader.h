#pragma once

#include <QObject>

#include <string>
#include <vector>

#include "platform/application/event_handler.h"
#include "platform/dialogs/TOpenDialog.h"
#include "platform/form/form_layout.h"
#include "platform/form/published.h"

class TForm;

/// Reads a form's stored layout into the form: the window's settings, then
/// each component in order (created, placed, scaled, put into its field, its
/// events bound). Every name is checked against the form's two tables.
class FormReader {
public:
    /// Reads into form, its file dialogs choosing with chooser.
    FormReader(
        TForm& form, const FieldTable& fields, const HandlerTable& handlers, const TOpenDialog::Chooser& chooser);

    /// Reads layout into the form and returns its OnCreate handler (empty when
    /// it has none). Fails with ELayoutError on a name that the layout or the
    /// tables do not know, or on a field that no component fills.
    TNotifyEvent read(const FormLayout& layout);

private:
    /// Layout pixels to screen pixels: multiplier / divisor, rounded to the nearest.
    struct Scale {
        int multiplier = 1;
        int divisor = 1;
        int operator()(int value) const;
    };

    Scale readWindowSettings(const FormLayout& layout);
    QObject* readComponent(const ComponentLayout& component, const Scale& scale);
    void publish(const ComponentLayout& component, QObject* created);
    void checkEveryFieldFilled() const;
    /// The handler the form's event is bound to, or an empty one.
    TNotifyEvent formEvent(const FormLayout& layout, const std::string& event) const;
    /// The handler binding names, for the event of owner; fails with ELayoutError when there is none.
    const TNotifyEvent& handlerFor(const EventBinding& binding, const std::string& owner) const;

    TForm& form_;
    const FieldTable& fields_;
    const HandlerTable& handlers_;
    const TOpenDialog::Chooser& chooser_;
    std::vector<std::string> filledFields_;
};
