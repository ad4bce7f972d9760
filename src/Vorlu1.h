#pragma once

#include <string>

#include "massage/progress.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TLabel.h"
#include "platform/dialogs/TOpenDialog.h"
#include "platform/dialogs/TSaveDialog.h"
#include "platform/form/TForm.h"
#include "platform/memo/TMemo.h"

/// The program's one window: picks the source and destination files and runs
/// the copy between them, showing both texts.
class TVorlf1 : public TForm {
    Q_OBJECT
public:
    // Filled by name from the stored layout.
    TButton* buSpecSource = nullptr;
    TButton* buDest = nullptr;
    TButton* buQuit = nullptr;
    TLabel* laSource = nullptr;
    TLabel* laDest = nullptr;
    TButton* buDoLoadCopySave = nullptr;
    TLabel* laInst1 = nullptr;
    TLabel* laInst2 = nullptr;
    TLabel* laExplainLock = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TMemo* meSource = nullptr;
    TMemo* meDest = nullptr;

    /// Builds the window from its stored layout, then runs FormCreate; its
    /// dialogs choose files with chooser (by default a person does). Fails
    /// with ELayoutError when the layout and the form disagree.
    explicit TVorlf1(QWidget* parent = nullptr, const TOpenDialog::Chooser& chooser = {});

    // Handlers, bound by name from the stored layout; the sender is not used.

    /// Places the window and sets its texts, the run lock and the views.
    void FormCreate(QObject* sender);
    /// Ends the program.
    void buQuitClick(QObject* sender);
    /// Lets the user choose the source file.
    void buSpecSourceClick(QObject* sender);
    /// Lets the user choose the destination file.
    void buDestClick(QObject* sender);
    /// The copy run: loads the source into meSource, massages it into meDest
    /// and saves that to the destination, showing its progress once it takes
    /// a while. Fails with the step's exception. Stops without a message when
    /// the user cancels: the destination file untouched, the views as a
    /// failure of that step leaves them.
    void buDoLoadCopySaveClick(QObject* sender);

private:
    friend class FormTestAccess;

    std::string stLineIn;
    std::string stLineOut;
    std::string stSourceFile;
    std::string stDestFile;
    bool boSourceSpecified = false;
    bool boDestSpecified = false;

    /// Replaces meDest's text by meSource's lines, each massaged, telling
    /// progress how far it is; takes what early, the save begun with the
    /// load, made of them where it made all. Stops with massage::Cancelled
    /// where progress asks.
    void MassageLines(const massage::Progress& progress, massage::EarlySave* early);
};

/// The window's stored layout.
extern const FormLayout kVorlf1Layout;

/// The program's main form.
extern TVorlf1* Vorlf1;
