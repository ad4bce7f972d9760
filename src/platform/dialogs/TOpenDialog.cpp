#include "platform/dialogs/TOpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include "platform/dialogs/detail_columns.h"
#include "platform/dialogs/name_only_icon_provider.h"
#include "platform/dialogs/typed_path_selection.h"

namespace {

/// The file at path, a name as the file system spells it (local 8-bit bytes).
QFileInfo fileAt(const std::string& path)
{
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace

TOpenDialog::TOpenDialog(QObject* owner, Chooser chooser)
    : QObject(owner)
    , chooser_(std::move(chooser))
{
}

bool TOpenDialog::Execute()
{
    const std::optional<std::string> chosen = chooser_ ? chooser_(*this) : showToPerson();
    if (chosen)
        fileName_ = *chosen;
    return chosen.has_value();
}

std::optional<std::string> TOpenDialog::showToPerson() const
{
    // Declared first: the dialog's list asks it for icons until the dialog is gone.
    NameOnlyIconProvider icons;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setIconProvider(&icons);
    configure(dialog);
    place(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

void TOpenDialog::configure(QFileDialog& dialog) const
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(savesFile() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes any name typed, as a save dialog does; the save
    // dialog names an existing file without asking, the copy run replacing it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    if (!fileName_.empty()) {
        const QFileInfo last = fileAt(fileName_);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    dialog.setSidebarUrls(places());
    takeTypedPaths(dialog);
    fitDetailColumns(dialog);
}

QList<QUrl> TOpenDialog::places() const
{
    QList<QUrl> urls { QUrl(QStringLiteral("file:")) }; // Qt's "Computer": the drives and the root
    const auto addFolder = [&urls](const QString& path) {
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
        if (!path.isEmpty() && QFileInfo(path).isDir() && !urls.contains(url))
            urls.append(url);
    };
    for (const auto location : { QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
             QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation })
        addFolder(QStandardPaths::writableLocation(location));
    if (const TOpenDialog* other = otherDialog(); other != nullptr && !other->FileName().empty())
        addFolder(fileAt(other->FileName()).absolutePath());
    return urls;
}

const TOpenDialog* TOpenDialog::otherDialog() const
{
    if (parent() == nullptr)
        return nullptr;
    for (const TOpenDialog* sibling : parent()->findChildren<TOpenDialog*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->savesFile() != savesFile())
            return sibling;
    }
    return nullptr;
}

QSize TOpenDialog::startSize(QSize available)
{
    // Large enough to read a file's name, size, type and date side by side,
    // never so large on a wide screen that the eye must travel far.
    const QSize largest(1000, 700);
    return QSize(available.width() * 13 / 20, available.height() * 3 / 5).boundedTo(largest);
}

void TOpenDialog::place(QFileDialog& dialog) const
{
    // On the monitor that holds the main window, centred across it, with a
    // third of the height the dialog leaves free above it and two thirds below.
    const QWidget* window = QApplication::activeWindow();
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = startSize(area.size()).expandedTo(dialog.sizeHint()).expandedTo(dialog.minimumSizeHint());
    dialog.resize(size);
    dialog.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3);
}
