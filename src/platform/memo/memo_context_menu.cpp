/*
 * Builds the menu afresh at each call, reading once from the editor, the selection and the
 * clipboard which commands apply. Choosing an entry later runs its command through one shared
 * wrapper, which syncs the view first and reports the caret and selection afterwards. Changes of
 * text go through MemoTyping, while Select All acts on the editor directly.
 */
#include "platform/memo/memo_context_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "platform/memo/TMemo.h"
#include "platform/memo/memo_typing.h"
#include "platform/memo/scoped_flag.h"

namespace memo {

QMenu* MemoContextMenu::create()
{
    memo_.syncWithLines();
    // The view is the parent, so a menu its caller has not deleted goes with the view.
    auto* menu = new QMenu(&memo_);
    // Each command runs as the user's own input, as its key would.
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto command) {
        // The action keeps a copy of command but only a pointer to this object, which must
        // therefore outlive the menu.
        QAction* action = menu->addAction(text, &memo_, [this, command] {
            memo_.syncWithLines();
            {
                // The inner block ends the flag's scope before caretMoved and offerSelection run.
                const ScopedFlag editing(memo_.editing_);
                command();
            }
            memo_.caretMoved();
            typing_.offerSelection();
        });
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    MemoEditor& editor = memo_.editor_;
    const bool editable = !memo_.readOnly_;
    const bool selected = editor.hasSelection();
    // The clipboard may give no data at all, hence the null test.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    const bool clipboardHasText = offered && offered->hasText();
    add(TMemo::tr("&Undo"), QKeySequence::Undo, editable && editor.canUndo(),
        [this, &editor] { typing_.edit([&editor] { editor.undo(); }); });
    add(TMemo::tr("&Redo"), QKeySequence::Redo, editable && editor.canRedo(),
        [this, &editor] { typing_.edit([&editor] { editor.redo(); }); });
    menu->addSeparator();
    add(TMemo::tr("Cu&t"), QKeySequence::Cut, editable && selected, [this] { typing_.cutSelection(); });
    add(TMemo::tr("&Copy"), QKeySequence::Copy, selected, [this] { typing_.copySelection(); });
    add(TMemo::tr("&Paste"), QKeySequence::Paste, editable && clipboardHasText,
        [this] { typing_.paste(QClipboard::Clipboard); });
    add(TMemo::tr("&Delete"), QKeySequence::Delete, editable && selected,
        [this, &editor] { typing_.edit([&editor] { editor.replaceSelection({}); }); });
    menu->addSeparator();
    add(TMemo::tr("Select &All"), QKeySequence::SelectAll, memo_.lines_.size() > 0, [&editor] { editor.selectAll(); });
    return menu;
}

} // namespace memo
