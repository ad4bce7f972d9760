#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTest>
#include <QTestEventList>

#include <cmath>
#include <string_view>

#include "platform/memo/TMemo.h"

// Helpers shared by the view's tests.

/// The view's whole text, bytes as they are.
inline QByteArray textOf(const TMemo& memo)
{
    const std::string text = memo.Lines().text();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

/// Whether bytes are valid UTF-8, as Qt's own decoder sees it.
inline bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

/// Gives the view exactly these bytes (no line break normalisation, so lone
/// CR and LF stay), read as UTF-8 where they are valid UTF-8 and as Latin-1
/// otherwise, as a loaded text would be, and lets the view catch up as it
/// would in the event loop.
inline void setRawText(TMemo& memo, const QByteArray& bytes)
{
    // A text set decides its encoding; edits keep it.
    memo.Lines().setText(isValidUtf8(bytes) ? "" : "\xff");
    memo.Lines().erase(0, memo.Lines().size());
    memo.Lines().insert(0, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QCoreApplication::processEvents();
}

/// Where the view draws the cell at column x, line y of columnLine, in
/// viewport coordinates: the cells of its fixed-width font are as wide as a
/// digit and as high as a line, counted from the line and column that the
/// scroll bars show (one a step in the short texts of the tests).
inline QRect cellRect(const TMemo& memo, QPoint columnLine)
{
    const QFontMetricsF metrics(memo.font());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    const qreal height = std::ceil(metrics.height());
    const qreal left = (columnLine.x() - memo.horizontalScrollBar()->value()) * width;
    const qreal top = (columnLine.y() - memo.verticalScrollBar()->value()) * height;
    return QRectF(left, top, width, height).toAlignedRect();
}

/// Scrolls the view as its scroll bars would: line at the top, column at the left edge.
inline void scrollViewTo(TMemo& memo, int line, int column)
{
    memo.verticalScrollBar()->setValue(line);
    memo.horizontalScrollBar()->setValue(column);
}

/// The centre of the cell at column x, line y of point, in viewport coordinates.
inline QPoint cellCentre(const TMemo& memo, QPoint columnLine)
{
    return cellRect(memo, columnLine).center();
}

/// The left edge of the cell at column x, line y of point, in viewport
/// coordinates: a press there puts the caret before the cell's character.
inline QPoint cellEdge(const TMemo& memo, QPoint columnLine)
{
    return cellRect(memo, columnLine).topLeft() + QPoint(1, 2);
}

/// Shows the view at about 30 columns by 4 lines, without scroll bars.
inline void showSmall(TMemo& memo)
{
    memo.setScrollBars(ssNone);
    const QRect cell = cellRect(memo, { 0, 0 });
    memo.resize(30 * cell.width() + 2 * memo.frameWidth(), 4 * cell.height() + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
}

/// A click of each key, all with the same modifiers.
inline QTestEventList keys(std::initializer_list<Qt::Key> list, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTestEventList events;
    for (Qt::Key key : list)
        events.addKeyClick(key, modifiers);
    return events;
}

/// The events of a followed by those of b.
inline QTestEventList operator+(QTestEventList a, const QTestEventList& b)
{
    // The list owns its events: the second list's are cloned, not shared.
    for (const QTestEvent* event : b)
        a.append(event->clone());
    return a;
}
