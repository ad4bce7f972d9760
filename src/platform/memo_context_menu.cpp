// The view's context menu: the usual edit commands of a Linux text field.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <memory>

#include "platform/TMemo.h"
#include "platform/scoped_flag.h"

// The menu is built afresh on each call, with enabled states fixed at that moment, and is handed
// to the caller, who may delete it before the parent view does.
QMenu* TMemo::createStandardContextMenu()
{
    // The enabled states below are read from editor_ and lines_, so the sync has to come first.
    syncWithLines();
    auto* menu = new QMenu(this);
    // Each command runs as the user's own input, as its key would.
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto command) {
        // The command is captured by value: the action can fire after this function has returned,
        // when `add` and its arguments are gone.
        QAction* action = menu->addAction(text, this, [this, command] {
            // Synced again, as the text may have changed while the menu stood open.
            syncWithLines();
            {
                const ScopedFlag editing(editing_);
                command();
            }
            caretMoved();
            offerSelection();
        });
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    const bool editable = !readOnly_;
    const bool selected = editor_.hasSelection();
    // The pointer is tested before hasText is called; with no clipboard data, Paste is merely
    // disabled.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    const bool clipboardHasText = offered && offered->hasText();
    add(tr("&Undo"), QKeySequence::Undo, editable && editor_.canUndo(), [this] { edit([this] { editor_.undo(); }); });
    add(tr("&Redo"), QKeySequence::Redo, editable && editor_.canRedo(), [this] { edit([this] { editor_.redo(); }); });
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, editable && selected, [this] { cutSelection(); });
    add(tr("&Copy"), QKeySequence::Copy, selected, [this] { copySelection(); });
    add(tr("&Paste"), QKeySequence::Paste, editable && clipboardHasText, [this] { paste(QClipboard::Clipboard); });
    add(tr("&Delete"), QKeySequence::Delete, editable && selected,
        [this] { edit([this] { editor_.replaceSelection({}); }); });
    menu->addSeparator();
    add(tr("Select &All"), QKeySequence::SelectAll, lines_.size() > 0, [this] { editor_.selectAll(); });
    return menu;
}

void TMemo::contextMenuEvent(QContextMenuEvent* event)
{
    // As a child of the view, each menu would otherwise stay until the view is destroyed. exec
    // returns only once the menu has closed, so it can be deleted then.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(event->globalPos());
}
