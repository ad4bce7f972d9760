#pragma once

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

class QObject;
class QKeyEvent;
class TButton;

/// The character a caption marks as its accelerator: the one after a lone "&"
/// ("&&" stands for "&" itself), in upper case; nothing when none is marked.
std::optional<QChar> acceleratorOf(const QString& caption);

/// The caption as it reads on screen: each marking "&" dropped, "&&" made "&".
QString withoutAcceleratorMarks(const QString& caption);

/// The letter of an Alt+letter key press (Shift allowed, Ctrl and Meta not),
/// in upper case; nothing for any other key.
std::optional<QChar> altLetterOf(const QKeyEvent& event);

/// Whether any of components is a button whose caption marks letter.
bool anyMarks(const std::vector<QObject*>& components, QChar letter);

/// The button that Alt+letter clicks: the first enabled one, in the order of
/// components, whose caption marks letter; nullptr when there is none.
TButton* acceleratorTarget(const std::vector<QObject*>& components, QChar letter);
