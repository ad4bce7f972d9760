#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace memo {

/// Which selection of which text some clipboard bytes stand for.
struct SelectionKey {
    const void* view = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    std::uint64_t textVersion = 0;

    bool operator==(const SelectionKey&) const = default;
};

/// Plain text for the clipboard or the X11 PRIMARY selection, UTF-8 with LF
/// line ends, offered as "text/plain" alone: Qt's X11 clipboard hands those
/// bytes as they are to a program asking for UTF8_STRING or text/plain, with
/// no copy (only the old STRING and TEXT targets make it convert). The bytes
/// are given, or made once, when a program first asks for them.
class TextMimeData : public QMimeData {
public:
    /// Data of bytes made already.
    TextMimeData(SelectionKey key, QByteArray bytes)
        : key_(key)
        , bytes_(std::move(bytes))
        , made_(true)
    {
    }
    /// Data made by make when first asked for; make gives empty bytes when it has none any more.
    TextMimeData(SelectionKey key, std::function<QByteArray()> make)
        : key_(key)
        , make_(std::move(make))
    {
    }

    const SelectionKey& key() const { return key_; }
    /// Whether the bytes are made (made(), then bytes()).
    bool made() const { return made_; }
    const QByteArray& bytes() const { return bytes_; }

    QStringList formats() const override { return { plainText() }; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == plainText(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType != plainText())
            return {};
        if (!made_) {
            bytes_ = make_();
            made_ = true;
            make_ = {};
        }
        return bytes_;
    }

private:
    static QString plainText() { return QStringLiteral("text/plain"); }

    SelectionKey key_;
    mutable std::function<QByteArray()> make_;
    mutable QByteArray bytes_;
    mutable bool made_ = false;
};

} // namespace memo
