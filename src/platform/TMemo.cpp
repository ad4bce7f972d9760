// A placeholder until the view draws its text: the properties work, nothing is drawn.
#include "platform/TMemo.h"

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    setScrollBars(ssNone);
}

void TMemo::setScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TMemo::TabStop() const
{
    return focusPolicy() & Qt::TabFocus;
}

void TMemo::setTabStop(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}
