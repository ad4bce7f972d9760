/*
 * Turns the user's choice of two files into one copy run. Building the form binds its controls and
 * handlers by name, and FormCreate then sets the starting state, with the run button disabled. The
 * two file handlers each keep a path and set a flag, and whichever completes the pair enables the
 * button, so a click on it finds both paths set. The run then loads, massages and saves in that
 * order, one EarlySave and one progress callback going through all three steps.
 */
#include "Vorlu1.h"

#include "massage/files/early_save.h"
#include "massage/passes/copy_run.h"
#include "massage/passes/source_load.h"
#include "platform/application/TApplication.h"
#include "platform/application/TScreen.h"
#include "platform/long_run/run_progress.h"

TVorlf1* Vorlf1 = nullptr;

TVorlf1::TVorlf1(QWidget* parent, const TOpenDialog::Chooser& chooser)
    : TForm(parent)
{
    // The strings are the names the stored layout uses, so a control or handler renamed or added
    // there needs the same change here; a mismatch ends in ELayoutError.
    ReadLayout(kVorlf1Layout,
        {
            publishedField("buSpecSource", buSpecSource),
            publishedField("buDest", buDest),
            publishedField("buQuit", buQuit),
            publishedField("laSource", laSource),
            publishedField("laDest", laDest),
            publishedField("buDoLoadCopySave", buDoLoadCopySave),
            publishedField("laInst1", laInst1),
            publishedField("laInst2", laInst2),
            publishedField("laExplainLock", laExplainLock),
            publishedField("OpenDialog1", OpenDialog1),
            publishedField("SaveDialog1", SaveDialog1),
            publishedField("meSource", meSource),
            publishedField("meDest", meDest),
        },
        {
            publishedHandler("FormCreate", this, &TVorlf1::FormCreate),
            publishedHandler("buQuitClick", this, &TVorlf1::buQuitClick),
            publishedHandler("buSpecSourceClick", this, &TVorlf1::buSpecSourceClick),
            publishedHandler("buDestClick", this, &TVorlf1::buDestClick),
            publishedHandler("buDoLoadCopySaveClick", this, &TVorlf1::buDoLoadCopySaveClick),
        },
        chooser);
}

void TVorlf1::FormCreate(QObject*)
{
    // Puts the window's middle a third of the way down the screen: height 1080 with a client
    // height of 600 gives 360 - 300 = 60.
    setTop(Screen->Height() / 3 - ClientHeight() / 2);
    setLeft(Screen->Width() / 2 - ClientWidth() / 2);
    Application->setTitle("Vorl");
    setCaption("Vorl, version 27 Jly 2011");
    laSource->setCaption("(source file not yet specified)");
    laDest->setCaption("(destination file not yet specified)");
    laExplainLock->setCaption("You must specify source and destination files before you can click \"Do it\".");
    // The button and both flags start out in agreement; after this only the two file handlers
    // change them.
    buDoLoadCopySave->setEnabled(false);
    boSourceSpecified = false;
    boDestSpecified = false;
    meSource->setWantReturns(false);
    meDest->setWantReturns(false);
    meSource->setWordWrap(false);
    meDest->setWordWrap(false);
    meSource->setScrollBars(ssBoth);
    meDest->setScrollBars(ssBoth);
    meSource->setReadOnly(true);
    meSource->setTabStop(false);
    meDest->setTabStop(false);
}

void TVorlf1::buQuitClick(QObject*)
{
    Application->Terminate();
}

void TVorlf1::buSpecSourceClick(QObject*)
{
    // A cancelled dialog changes nothing, so a source chosen earlier stays in force.
    if (!OpenDialog1->Execute())
        return;
    stSourceFile = OpenDialog1->FileName();
    laSource->setCaption(stSourceFile);
    boSourceSpecified = true;
    if (boDestSpecified)
        buDoLoadCopySave->setEnabled(true);
}

void TVorlf1::buDestClick(QObject*)
{
    if (!SaveDialog1->Execute())
        return;
    stDestFile = SaveDialog1->FileName();
    laDest->setCaption(stDestFile);
    boDestSpecified = true;
    // The same test as in buSpecSourceClick, mirrored, so the files can be chosen in either order.
    if (boSourceSpecified)
        buDoLoadCopySave->setEnabled(true);
}

void TVorlf1::buDoLoadCopySaveClick(QObject*)
{
    // Declared outside the try, it outlives early, which is already destroyed when the catch is
    // entered. Exceptions other than Cancelled pass on to the caller.
    const RunProgress progress(this);
    try {
        // The destination's file is written as the source loads, and put in place by the save.
        massage::EarlySave early(stSourceFile, stDestFile);
        massage::loadSource(stSourceFile, meSource->Lines(), meDest->Lines(), progress.callback(), &early);
        MassageLines(progress.callback(), &early);
        meDest->Lines().saveToFile(stDestFile, progress.callback(), &early);
    } catch (const massage::Cancelled&) {
        // The user stopped the run, or the program is ending: nothing failed.
    }
}

void TVorlf1::MassageLines(const massage::Progress& progress, massage::EarlySave* early)
{
    massage::massageLines(meSource->Lines(), meDest->Lines(), stLineIn, stLineOut, progress, early);
}
