#pragma once

#include <QRect>
#include <QSize>
#include <optional>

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

    /// Lets a test choose the size the primary display is taken to have (its
    /// work area then all of it); nothing goes back to the real display.
    void setSizeOverride(std::optional<QSize> size) { sizeOverride_ = size; }

private:
    QSize size() const;

    std::optional<QSize> sizeOverride_;
};

/// The one screen object of the program.
extern TScreen* Screen;
