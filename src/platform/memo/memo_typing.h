#pragma once

#include <QClipboard>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/memo/memo_selection_data.h"
#include "platform/memo/memo_text_mime_data.h"
#include "platform/memo/memo_text_pos.h"

class QString;
class QTimer;
class TMemo;

namespace memo {

/// The sizes a view's copies to the clipboard go by; a test makes them small
/// so that a copy of a few lines is made in turns, as a large one is.
struct CopyLimits {
    /// A selection up to this size is made into clipboard bytes at once: a few
    /// milliseconds, so that a small copy is on the clipboard when Ctrl+C returns.
    std::size_t atOnceBytes = std::size_t { 4 } << 20;
    /// What a copy made in the background reads in one turn, between two
    /// looks at the window's events: a few milliseconds of work, so that the
    /// window answers at once.
    std::size_t turnBytes = std::size_t { 8 } << 20;
    /// The largest clipboard text (UTF-8 bytes); 0 for what the view's list
    /// would take as a text now (see MemoTyping::maxCopyBytes()).
    std::size_t largestBytes = 0;
};

/// The user's edits of a view and its clipboard: typing, pasting, cutting and
/// copying, and offering the selection as the X11 PRIMARY selection. An edit
/// is refused with a beep when the view is read-only or the text cannot take it.
///
/// A selection of a few MiB (CopyLimits) reaches the clipboard at once. A larger one is
/// built in turns between the window's events, and takes the
/// clipboard (or PRIMARY) when whole, the old content staying until then; a
/// Cut deletes it then. A selection whose clipboard bytes would pass
/// maxCopyBytes(), or that the memory cannot hold, or whose text changes
/// before it is whole, is refused with a beep, the clipboard as it was.
class MemoTyping {
public:
    MemoTyping(TMemo& memo, const CopyLimits& limits);
    ~MemoTyping();

    /// Runs change, an edit of the user's; refused with a beep when read-only
    /// or when the text cannot take it (then the text is as it was).
    void edit(const std::function<void()>& change);
    /// Types or pastes text: bytes in the text's encoding, line breaks made CR LF.
    void insertText(const QString& text, bool typing);
    /// Puts bytes (whole characters, breaks CR LF) in place of the selection.
    void insertBytes(std::string_view bytes, bool typing);
    /// Puts the selection, if any, on the clipboard, line breaks LF.
    void copySelection();
    /// Copies the selection and deletes it; a read-only view copies nothing and beeps.
    void cutSelection();
    /// Puts the text of the clipboard or of the PRIMARY selection in place of the selection.
    void paste(QClipboard::Mode mode);
    /// Offers the selection, if any, as the X11 PRIMARY selection.
    void offerSelection();

    /// The largest clipboard text (UTF-8 bytes) a copy makes: as the limits
    /// say, or else what the view's list would take as a text now.
    std::size_t maxCopyBytes() const;

private:
    /// A large selection being built for the clipboard, PRIMARY or both.
    struct Copy {
        SelectionKey key;
        std::unique_ptr<SelectionBytes> bytes;
        bool toClipboard = false;
        bool toSelection = false;
        bool cut = false;
        TextPos cutFirst;
        TextPos cutLast;
    };

    SelectionKey selectionKey() const;
    /// The clipboard bytes of a small selection, or none when refused.
    std::optional<QByteArray> bytesAtOnce(const SelectionKey& key) const;
    /// Puts the selection on the clipboard in mode, at once or a slice at a
    /// time (then deleting it if cut); false, with a beep, when refused at once.
    bool copyTo(QClipboard::Mode mode, bool cut);
    /// A newer copy to mode replaces one still being built: that one stops
    /// building for mode, and altogether if it was for mode alone.
    void stopBuildingFor(QClipboard::Mode mode);
    /// Builds the large copies further; runs between the window's events.
    void work();
    void finish(Copy& copy);
    void refuse() const;

    TMemo& memo_;
    std::vector<Copy> copies_;
    QTimer* worker_;
    CopyLimits limits_;
    SelectionKey refusedSelection_; // the last selection PRIMARY refused at once
};

} // namespace memo
