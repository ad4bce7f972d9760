#include "platform/application/qt_text.h"

#include <QByteArray>

QString toQt(std::string_view bytes)
{
    return QString::fromLocal8Bit(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string fromQt(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}
