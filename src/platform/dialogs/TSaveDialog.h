#pragma once

#include "platform/dialogs/TOpenDialog.h"

/// The system's save-file dialog; as TOpenDialog, but for naming a file to write.
class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool savesFile() const override { return true; }
};
