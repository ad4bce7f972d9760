#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>

#include "massage/text/line_list.h"

namespace memo {

/// The bytes from first to last as the clipboard carries them: decoded in the
/// text's encoding, each line break LF, the platform's. Fails with std::bad_alloc
/// when they do not fit in memory.
QString selectionText(const massage::LineList& lines, std::size_t first, std::size_t last);

/// Plain text for the clipboard or the X11 PRIMARY selection that is made
/// only when a program asks for it, and only while its owner lives: so that
/// selecting a gigabyte costs nothing until it is pasted somewhere.
class LazyTextData : public QMimeData {
    Q_OBJECT
public:
    /// text gives the text when asked; after owner is gone there is none.
    LazyTextData(QObject* owner, std::function<QString()> text);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QPointer<QObject> owner_;
    std::function<QString()> text_;
};

} // namespace memo
