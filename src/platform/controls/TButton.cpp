#include "platform/controls/TButton.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/application/qt_text.h"
#include "platform/controls/accelerators.h"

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
    // Qt's reader would keep the "&" of "&&" out of what it announces.
    setAccessibleName(withoutAcceleratorMarks(text()));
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

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Qt clicks on Enter only for a default button, which the window has none of.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
