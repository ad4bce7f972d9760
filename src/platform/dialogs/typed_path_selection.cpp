#include "platform/dialogs/typed_path_selection.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <memory>

void takeTypedPaths(QFileDialog& dialog)
{
    // The names are those of Qt's own dialog form; the list and the detail
    // view share one selection.
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (nameEdit == nullptr || list == nullptr)
        return;
    // What the user last typed; Qt's own writes into the field are not edits.
    auto typed = std::make_shared<QString>();
    QObject::connect(nameEdit, &QLineEdit::textEdited, &dialog, [typed](const QString& text) { *typed = text; });
    // Connected after the dialog's own handlers, so it runs after them.
    QObject::connect(nameEdit, &QLineEdit::textChanged, &dialog, [&dialog, nameEdit, list, typed] {
        // Qt writes the selected row's name into the field whenever the field
        // lacks the keyboard focus, which it does while its window is not the
        // active one (a window manager still handing the focus over, the user
        // looking at another program): the row its matching just selected, or
        // one a folder's listing arriving late selected. The name alone, taken
        // against the folder the dialog shows, is another file. While the user
        // types in the field, a path typed stays as typed.
        const bool typingPath = typed->contains(QLatin1Char('/')) && dialog.focusWidget() == nameEdit;
        if (typingPath && !nameEdit->text().contains(QLatin1Char('/'))) {
            nameEdit->setText(*typed);
            return;
        }
        auto* files = qobject_cast<QFileSystemModel*>(list->model());
        const QString text = nameEdit->text();
        if (files == nullptr || !QDir::isAbsolutePath(text))
            return;
        const QModelIndex typedRow = files->index(text);
        if (typedRow.isValid() && typedRow.parent() == list->rootIndex())
            list->selectionModel()->select(typedRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            list->selectionModel()->clearSelection();
    });
}
