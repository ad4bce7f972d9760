#include "platform/dialogs/detail_columns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace {

enum Column { kName, kSize, kType, kDate };

// 1023.99 MiB: four digits and two decimals, the widest a size is written.
constexpr qint64 kWidestSize = 1073731338;

int widestOf(const QTreeView& view, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, view.fontMetrics().horizontalAdvance(text));
    // The margins around a cell's text and a header's title.
    const QStyle& style = *view.style();
    return widest
        + 2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin) + style.pixelMetric(QStyle::PM_HeaderMargin) + 1);
}

void fit(QTreeView& view)
{
    // Texts written as Qt's file system model writes them, in the system's locale.
    const QLocale locale = QLocale::system();
    const QMimeDatabase types;
    QHeaderView& header = *view.header();
    const auto title
        = [&header](Column column) { return header.model()->headerData(column, Qt::Horizontal).toString(); };
    header.resizeSection(kSize, widestOf(view, { title(kSize), locale.formattedDataSize(kWidestSize) }));
    header.resizeSection(kType,
        widestOf(view,
            { title(kType), types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
                types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment() }));
    header.resizeSection(kDate,
        widestOf(view,
            { title(kDate), locale.toString(QDateTime(QDate(2000, 9, 28), QTime(20, 58, 58)), QLocale::ShortFormat) }));
    const int rest
        = view.viewport()->width() - header.sectionSize(kSize) - header.sectionSize(kType) - header.sectionSize(kDate);
    header.resizeSection(kName, std::max(rest, widestOf(view, { QStringLiteral("wwwwwwwwww") })));
}

} // namespace

void fitDetailColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->header()->count() <= kDate)
        return;
    // The view's width is known once the dialog is laid out on screen.
    QTimer::singleShot(0, view, [view] { fit(*view); });
}
