#pragma once

class QMenu;
class TMemo;

namespace memo {

class MemoTyping;

/// The view's context menu: the usual edit commands of a Linux text field.
class MemoContextMenu {
public:
    MemoContextMenu(TMemo& memo, MemoTyping& typing)
        : memo_(memo)
        , typing_(typing)
    {
    }

    /// A new menu of Undo, Redo, Cut, Copy, Paste, Delete and Select All,
    /// each greyed where it does not apply; the caller owns it.
    QMenu* create();

private:
    TMemo& memo_;
    MemoTyping& typing_;
};

} // namespace memo
