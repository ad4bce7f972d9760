#include "platform/dialogs/typed_path_selection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>

void takeTypedPaths(QFileDialog& dialog)
{
    // The names are those of Qt's own dialog form; the list and the detail
    // view share one selection.
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (nameEdit == nullptr || list == nullptr)
        return;
    // Connected after the dialog's own handlers, so it runs after them.
    QObject::connect(nameEdit, &QLineEdit::textChanged, &dialog, [list](const QString& text) {
        auto* files = qobject_cast<QFileSystemModel*>(list->model());
        if (files == nullptr || !QDir::isAbsolutePath(text))
            return;
        const QModelIndex typed = files->index(text);
        if (typed.isValid() && typed.parent() == list->rootIndex())
            list->selectionModel()->select(typed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            list->selectionModel()->clearSelection();
    });
}
