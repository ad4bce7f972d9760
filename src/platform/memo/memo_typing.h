#pragma once

#include <QClipboard>

#include <functional>
#include <string_view>

class QString;
class TMemo;

namespace memo {

/// The user's edits of a view and its clipboard: typing, pasting, cutting and
/// copying, and offering the selection as the X11 PRIMARY selection. An edit
/// is refused with a beep when the view is read-only or the text cannot take it.
class MemoTyping {
public:
    explicit MemoTyping(TMemo& memo)
        : memo_(memo)
    {
    }

    /// Runs change, an edit of the user's; refused with a beep when read-only
    /// or when the text cannot take it (then the text is as it was).
    void edit(const std::function<void()>& change);
    /// Types or pastes text: bytes in the text's encoding, line breaks made CR LF.
    void insertText(const QString& text, bool typing);
    /// Puts bytes (whole characters, breaks CR LF) in place of the selection.
    void insertBytes(std::string_view bytes, bool typing);
    /// Puts the selection, if any, on the clipboard, line breaks LF.
    void copySelection() const;
    /// Copies the selection and deletes it; a read-only view copies nothing and beeps.
    void cutSelection();
    /// Puts the text of the clipboard or of the PRIMARY selection in place of the selection.
    void paste(QClipboard::Mode mode);
    /// Offers the selection, if any, as the X11 PRIMARY selection.
    void offerSelection();

private:
    TMemo& memo_;
};

} // namespace memo
