#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

/// While it lives, the user's input to one window (mouse buttons, the wheel,
/// keys, touch) is dropped, so that nothing clicked or typed there during a
/// long run acts on it; other windows, such as the run's progress window, take
/// their input as usual. Input that was made while the program was too busy
/// to look is dropped too: the filter stays until the event loop, back from
/// the run, has taken every event already waiting.
class InputBlocker {
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker();
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    /// Hands over the window that tells the user the run goes on (its progress
    /// window): it stays until the input that queued up during the run has
    /// been dropped, and goes then, so that whatever the user does once it has
    /// gone reaches the window. Never fails.
    void closeAfterDropping(QWidget* shownMeanwhile);

private:
    class Filter;
    QPointer<Filter> filter_;
};
