#include "platform/memo/memo_selection_data.h"

#include "platform/memo/memo_characters.h"

namespace memo {

namespace {

const QString kPlainText = QStringLiteral("text/plain");

} // namespace

QString selectionText(const massage::LineList& lines, std::size_t first, std::size_t last)
{
    std::string buffer;
    QString text = toQtText(lines.bytes(first, last - first, buffer), encodingOf(lines));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

LazyTextData::LazyTextData(QObject* owner, std::function<QString()> text)
    : owner_(owner)
    , text_(std::move(text))
{
}

QStringList LazyTextData::formats() const
{
    return { kPlainText };
}

bool LazyTextData::hasFormat(const QString& mimeType) const
{
    return mimeType == kPlainText;
}

QVariant LazyTextData::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != kPlainText || !owner_)
        return {};
    return text_();
}

} // namespace memo
