/*
 * Holds the process's single application object, which owns the forms and, where it made one, the
 * QApplication. Initialize must come before any form is built, since Qt widgets need a
 * QApplication. Run shows the first form adopted, then frees everything once the event loop ends.
 */
#include "platform/TApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>

#include "massage/message_box_text.h"
#include "platform/memo_accessible.h"
#include "platform/qt_text.h"

namespace {

TApplication theApplication;

// Qt keeps references to argc and argv for the application's life.
int commandLineCount = 1;
char programName[] = "vorl";
char* commandLine[] = { programName, nullptr };

} // namespace

TApplication* Application = &theApplication;

TApplication::TApplication()
{
    QAccessible::installFactory(memoAccessibleFactory);
}

TApplication::~TApplication()
{
    releaseForms();
}

void TApplication::Initialize()
{
    // A QApplication that exists already is used but not owned, so releaseForms leaves it alone.
    if (QCoreApplication::instance() == nullptr)
        qtApplication_ = std::make_unique<QApplication>(commandLineCount, commandLine);
}

void TApplication::Run()
{
    // QCoreApplication::exit does nothing before the loop starts; the flag makes an earlier
    // Terminate count.
    if (mainForm_ != nullptr && !terminated_) {
        mainForm_->show();
        QApplication::exec();
    }
    releaseForms();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception& failure)
{
    QMessageBox box(QMessageBox::Critical, toQt(title_), toQt(massage::messageBoxText(failure.what())), QMessageBox::Ok,
        QApplication::activeWindow());
    // Keeps Qt from rendering markup in a failure's message.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::adoptForm(std::unique_ptr<TForm> form)
{
    // Taken before the move below empties form.
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::releaseForms()
{
    // Forms are widgets: they must go before Qt's application does.
    forms_.clear();
    mainForm_ = nullptr;
    qtApplication_.reset();
}
