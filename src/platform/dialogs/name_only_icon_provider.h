#pragma once

#include <QFileIconProvider>

/// Icons and type names for a file dialog's list, judged from names alone.
/// Qt's own provider guesses a file's type from its first bytes where the
/// name does not settle it; a file that never answers a read (/proc/kmsg, a
/// file on a hung network share) would then freeze the dialog for good, and
/// every file shown would be opened. This one never opens a file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    /// The icon of the file's type as its name tells it; a folder's as Qt's.
    QIcon icon(const QFileInfo& info) const override;
    /// The name of the file's type as its name tells it; a folder's as Qt's.
    QString type(const QFileInfo& info) const override;
    using QFileIconProvider::icon;
};
