#pragma once

class QFileDialog;

/// Makes a Qt file dialog take a full path as typed. Qt matches every edit of
/// the file name against the list and selects the rows it names, and the
/// dialog takes the first selected row over the text. Typing "/tmp/w/s.txt"
/// passes through "/tmp/w", the folder itself; where the folder's name has
/// one letter no keystroke lies between its parent and it, and its row can
/// stay selected after the rest is typed. The dialog then takes the folder:
/// "Open" stays greyed and Enter only shows the folder again. After Qt's own
/// matching, this leaves selected exactly the typed file's row where the list
/// shows it, or nothing, so the typed path is what the dialog judges and takes.
/// And while the user types a path, the dialog never writes a row's name
/// over it. Does nothing to a native dialog.
void takeTypedPaths(QFileDialog& dialog);
