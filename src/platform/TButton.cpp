#include "platform/TButton.h"

#include <QEvent>

#include "platform/qt_text.h"

TButton::TButton(QWidget* parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { callHandler(onClick_, this); });
}

std::string TButton::Caption() const
{
    return fromQt(text());
}

void TButton::setCaption(const std::string& caption)
{
    setText(toQt(caption));
}

bool TButton::event(QEvent* event)
{
    // Qt registers the caption's "&" as a mnemonic and, for two buttons sharing
    // a letter, would alternate the focus between them. The form clicks the
    // right button itself; Qt's mnemonic must never act.
    if (event->type() == QEvent::Shortcut)
        return true;
    return QPushButton::event(event);
}
