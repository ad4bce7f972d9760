#pragma once

class QKeyEvent;
class TMemo;

namespace memo {

class MemoTyping;

/// The view's keyboard: what the keys of a plain multi-line edit box on a
/// Linux desktop do, moving the caret and the selection or editing the text.
class MemoKeys {
public:
    MemoKeys(TMemo& memo, MemoTyping& typing)
        : memo_(memo)
        , typing_(typing)
    {
    }

    /// Whether the view uses the key itself, so that the window's shortcuts must not take it.
    bool isEditingKey(QKeyEvent* event) const;
    /// Acts on a key pressed in the view; leaves a key that is not the view's
    /// (Enter without WantReturns, say) ignored for the window.
    void keyPress(QKeyEvent* event);

private:
    /// Acts on the key; false when it is not the view's.
    bool handle(QKeyEvent* event);

    TMemo& memo_;
    MemoTyping& typing_;
};

} // namespace memo
