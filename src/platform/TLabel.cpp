#include "platform/TLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "platform/accelerators.h"
#include "platform/qt_text.h"

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    // A path may look like markup; it must be shown as it is.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
}

std::string TLabel::Caption() const
{
    return fromQt(caption_);
}

void TLabel::setCaption(const std::string& caption)
{
    caption_ = toQt(caption);
    showCaption();
}

void TLabel::setShowAccelChar(bool on)
{
    showAccelChar_ = on;
    showCaption();
}

QSize TLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.horizontalAdvance(text()), metrics.height() };
}

void TLabel::paintEvent(QPaintEvent*)
{
    // QLabel draws "&" as it is unless it has a buddy; the caption is drawn
    // here so that the accelerator is underlined as on the window's buttons.
    QPainter painter(this);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | (showAccelChar_ ? Qt::TextShowMnemonic : 0);
    style()->drawItemText(
        &painter, contentsRect(), flags, palette(), isEnabled(), showAccelChar_ ? caption_ : text(), foregroundRole());
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
}

void TLabel::showCaption()
{
    setText(showAccelChar_ ? withoutAcceleratorMarks(caption_) : caption_);
    resize(sizeHint());
    update();
}
