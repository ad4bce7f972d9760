#include "platform/application/TScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
TScreen theScreen;
} // namespace

TScreen* Screen = &theScreen;

int TScreen::Width() const
{
    return size().width();
}

int TScreen::Height() const
{
    return size().height();
}

QSize TScreen::size() const
{
    if (sizeOverride_)
        return *sizeOverride_;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().size() : QSize();
}

QRect TScreen::WorkAreaRect() const
{
    if (sizeOverride_)
        return QRect(QPoint(0, 0), *sizeOverride_);
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}
