#pragma once

#include <QObject>

class QWidget;

/// While it lives, the user's input to one window (mouse buttons, the wheel,
/// keys, touch) is dropped, so that nothing clicked or typed there during a
/// long run acts on it; other windows, such as the run's progress window, take
/// their input as usual. When it ends it first takes every event already
/// waiting in the queue, dropping that window's input among them: a click made
/// while the program was too busy to look still acts on nothing afterwards.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
