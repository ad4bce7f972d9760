#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "platform/application/event_handler.h"

// The two tables through which a form's stored layout reaches the form's own
// members: components are put into fields and events bound to handlers by
// name, as the layout names them.

/// Puts a created component into a field of the form; false when the
/// component's class does not fit the field.
using FieldSetter = std::function<bool(QObject* component)>;

/// The form's published fields, by name.
using FieldTable = std::vector<std::pair<std::string, FieldSetter>>;

/// The form's published event handlers, by name.
using HandlerTable = std::vector<std::pair<std::string, TNotifyEvent>>;

/// A row of a field table: the field named name, of a component class.
template <class Component> std::pair<std::string, FieldSetter> publishedField(std::string name, Component*& field)
{
    return { std::move(name), [&field](QObject* component) {
                field = dynamic_cast<Component*>(component);
                return field != nullptr;
            } };
}

/// A row of a handler table: the handler named name, a method of form.
template <class Form>
std::pair<std::string, TNotifyEvent> publishedHandler(std::string name, Form* form, void (Form::*handler)(QObject*))
{
    return { std::move(name), [form, handler](QObject* sender) { (form->*handler)(sender); } };
}
