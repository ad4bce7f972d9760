#pragma once

class QFileDialog;

/// Widens the detail view's columns of a Qt file dialog once it is shown: size,
/// type and date as wide as their longest usual texts in the user's locale,
/// the name taking the rest. Qt gives them fixed widths (or those it stored
/// for the last dialog of any program), in which "184.2 MiB" and a date read
/// "184…MiB" and "15 Dec…:16:16" however wide the dialog. Does nothing to a
/// native dialog; the user may still drag the columns.
void fitDetailColumns(QFileDialog& dialog);
