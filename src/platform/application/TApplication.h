#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/form/TForm.h"

class QApplication;

/// The application object: Qt's application, the forms it owns, the message
/// loop, the title that captions every message box, and the one place where a
/// failure is shown to the user.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    /// Starts Qt's application with the program's name alone as its command
    /// line, so that no argument of the real one reaches Qt. Does nothing when
    /// one is already running (as in a test).
    void Initialize();

    /// Creates a form of class FormClass, owned by the application, and sets
    /// reference to it; the first form created becomes the main form. A
    /// failure of the form's construction (such as an unknown name in its
    /// stored layout) propagates.
    template <class FormClass> void CreateForm(FormClass*& reference)
    {
        auto form = std::make_unique<FormClass>();
        reference = form.get();
        adoptForm(std::move(form));
    }

    /// Shows the main form and runs the message loop until Terminate or the
    /// last window closes; then frees the forms and Qt's application.
    void Run();

    /// Ends the message loop (or keeps Run from starting it when not yet running).
    void Terminate();

    /// The first form created, or nullptr.
    TForm* MainForm() const { return mainForm_; }

    /// The program's name as the user sees it: the caption of every message box.
    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    /// Shows failure's message in a modal message box: the text as
    /// massage::messageBoxText makes it, caption Title, the error icon, one OK button.
    void ShowException(const std::exception& failure);

private:
    void adoptForm(std::unique_ptr<TForm> form);
    void releaseForms();

    std::unique_ptr<QApplication> qtApplication_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    std::string title_ = "vorl";
    bool terminated_ = false;
};

/// The one application object of the program.
extern TApplication* Application;
