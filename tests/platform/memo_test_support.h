#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QTest>
#include <QTestEventList>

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

/// The centre of the cell at column x, line y of point, in viewport coordinates.
inline QPoint cellCentre(const TMemo& memo, QPoint columnLine)
{
    return memo.cellRect(static_cast<std::size_t>(columnLine.y()), static_cast<std::size_t>(columnLine.x())).center();
}

/// The left edge of the cell at column x, line y of point, in viewport
/// coordinates: a press there puts the caret before the cell's character.
inline QPoint cellEdge(const TMemo& memo, QPoint columnLine)
{
    return memo.cellRect(static_cast<std::size_t>(columnLine.y()), static_cast<std::size_t>(columnLine.x())).topLeft()
        + QPoint(1, 2);
}

/// Shows the view at about 30 columns by 4 lines, without scroll bars.
inline void showSmall(TMemo& memo)
{
    memo.setScrollBars(ssNone);
    memo.resize(30 * memo.cellRect(0, 0).width() + 2 * memo.frameWidth(),
        4 * memo.cellRect(0, 0).height() + 2 * memo.frameWidth());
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
