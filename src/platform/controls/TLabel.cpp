#include "platform/controls/TLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "platform/application/qt_text.h"
#include "platform/controls/accelerators.h"

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    // A path may look like markup; it must be shown as it is.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    watchParent();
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

bool TLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        watchParent();
        showCaption();
    }
    return QLabel::event(event);
}

bool TLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        showCaption();
    return QLabel::eventFilter(watched, event);
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showCaption();
}

void TLabel::moveEvent(QMoveEvent* event)
{
    QLabel::moveEvent(event);
    showCaption();
}

void TLabel::watchParent()
{
    if (parentWidget() != nullptr)
        parentWidget()->installEventFilter(this);
}

void TLabel::showCaption()
{
    const QString whole = showAccelChar_ ? withoutAcceleratorMarks(caption_) : caption_;
    const QString shown = fitted(whole);
    setText(shown);
    setToolTip(shown == whole ? QString() : whole);
    // Qt's reader would take every "&" left in the text for a mark.
    setAccessibleName(whole);
    resize(sizeHint());
    update();
}

QString TLabel::fitted(const QString& whole) const
{
    if (showAccelChar_ || parentWidget() == nullptr)
        return whole;
    const int room = std::max(parentWidget()->width() - x(), 0);
    return fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
}
