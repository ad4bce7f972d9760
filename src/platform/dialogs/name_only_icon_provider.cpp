#include "platform/dialogs/name_only_icon_provider.h"

#include <QMimeDatabase>

namespace {

QMimeType typeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // Qt's provider looks at the contents of regular files only: folders,
    // devices and pipes go to it as they are.
    if (!info.isFile())
        return QFileIconProvider::icon(info);
    const QMimeType type = typeByName(info);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon(File)));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = typeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}
