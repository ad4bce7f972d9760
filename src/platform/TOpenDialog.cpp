#include "platform/TOpenDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>

namespace {

TOpenDialog::Answer& testAnswer()
{
    static TOpenDialog::Answer answer;
    return answer;
}

} // namespace

TOpenDialog::TOpenDialog(QObject* owner)
    : QObject(owner)
{
}

void TOpenDialog::setTestAnswer(Answer answer)
{
    testAnswer() = std::move(answer);
}

bool TOpenDialog::Execute()
{
    if (testAnswer()) {
        const std::optional<std::string> chosen = testAnswer()(*this);
        if (chosen)
            fileName_ = *chosen;
        return chosen.has_value();
    }
    QFileDialog dialog(QApplication::activeWindow());
    configure(dialog);
    place(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName_ = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

void TOpenDialog::configure(QFileDialog& dialog) const
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(savesFile() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Without "file must exist" the open dialog takes any name typed, as a save dialog does.
    dialog.setFileMode(options_ & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(options_ & ofOverwritePrompt));
    dialog.setSizeGripEnabled(options_ & ofEnableSizing);
    if (!fileName_.empty()) {
        const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(fileName_)));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
}

void TOpenDialog::place(QFileDialog& dialog) const
{
    // On the monitor that holds the main window, centred across it, with a
    // third of the height the dialog leaves free above it and two thirds below.
    const QWidget* window = QApplication::activeWindow();
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    dialog.resize(size);
    dialog.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3);
}
