#pragma once

#include <QPushButton>
#include <string>

#include "platform/application/event_handler.h"

/// A push button whose caption marks its accelerator with "&". Alt+letter is
/// handled by the form (see accelerators.h), not by Qt's mnemonics.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    /// The caption, "&" before the accelerator letter, as local 8-bit bytes.
    std::string Caption() const;
    void setCaption(const std::string& caption);

    bool Enabled() const { return isEnabled(); }
    /// A disabled button takes neither clicks, nor the focus, nor its accelerator.
    void setEnabled(bool on) { QPushButton::setEnabled(on); }

    /// Called on every click; a failure it raises is shown by the application object.
    const TNotifyEvent& OnClick() const { return onClick_; }
    void setOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    /// Enter (either key) clicks the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TNotifyEvent onClick_;
};
