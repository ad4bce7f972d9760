#pragma once

#include <QRect>
#include <QSize>

/// The display the program runs on.
class TScreen {
public:
    /// Width of the primary display in pixels.
    int Width() const;
    /// Height of the primary display in pixels.
    int Height() const;
    /// The part of the primary display that windows may take: all of it but
    /// the desktop's panels and docks.
    QRect WorkAreaRect() const;

private:
    QSize size() const;
};

/// The one screen object of the program.
extern TScreen* Screen;
