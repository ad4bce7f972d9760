#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

class QFileDialog;

/// The system's open-file dialog, kept for the life of its owner so that it
/// remembers the name last chosen in it and opens there the next time. It
/// keeps the platform's default options: resizable, no read-only check box,
/// any name typed is taken, and an existing file is named without asking.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    /// What chooses a file when Execute is called, given the dialog (its
    /// FileName() the name chosen last): the path chosen, or nothing for
    /// cancel. An empty chooser is a person, in the system's dialog.
    using Chooser = std::function<std::optional<std::string>(const TOpenDialog&)>;

    /// A dialog owned by owner whose files chooser chooses.
    explicit TOpenDialog(QObject* owner = nullptr, Chooser chooser = {});

    /// Shows the dialog modal to the application. True when the user chose a
    /// file, whose full path FileName() then gives; false when cancelled.
    bool Execute();

    /// Full path of the file chosen last (or set before Execute), as local 8-bit bytes.
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

protected:
    /// Whether this dialog names a file to write rather than one to read.
    virtual bool savesFile() const { return false; }

private:
    /// Shows the system's dialog to a person: the path chosen, or nothing.
    std::optional<std::string> showToPerson() const;
    void configure(QFileDialog& dialog) const;
    /// The side bar's places: the computer, the user's usual folders that
    /// exist, and the folder of the file last chosen in the other dialog.
    QList<QUrl> places() const;
    /// The dialog of the other kind beside this one in its owner, or nullptr.
    const TOpenDialog* otherDialog() const;
    /// The size a dialog opens at on a screen with this much room.
    static QSize startSize(QSize available);
    void place(QFileDialog& dialog) const;

    Chooser chooser_;
    std::string fileName_;
};
