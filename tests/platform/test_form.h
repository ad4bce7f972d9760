/*
 * Describes a form as plain data and builds a live one from it. The layout names its components
 * and handlers as strings, and the constructor of the form hands ReadLayout two tables that pair
 * such strings with member pointers and member functions. The handlers then leave their traces in
 * public members, which a test reads to see what ran and in which order.
 */
#pragma once

// A small form for the platform's tests: a label and three buttons, the
// first two sharing the accelerator B, from a layout the test can vary.

#include <string>
#include <vector>

#include "massage/errors.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TLabel.h"
#include "platform/form/TForm.h"

// Returns a fresh value on each call, so a test can change its own copy, say a caption or an
// event's handler name, and pass that to the constructor without touching another test's form.
inline FormLayout testLayout()
{
    // Tab order runs against the order of the list here: buBeta is listed before buBravo but has
    // tabOrder 1 to its 0, so the two orders can be told apart. In captions && stands for a plain
    // ampersand and a single & marks the accelerator, so "Fish && &Chips" reads "Fish & Chips"
    // with C as its key.
    return {
        .className = "TTestForm",
        .name = "TestForm",
        .left = 10,
        .top = 20,
        .width = 208,
        .height = 127,
        .clientWidth = 200,
        .clientHeight = 100,
        .caption = "TestForm",
        .color = "clBtnFace",
        .font = {.name = "MS Sans Serif", .height = -11, .color = "clWindowText"},
        .events = {{"OnCreate", "FormCreate"}},
        .components = {
            {.className = "TLabel", .name = "laText", .left = 8, .top = 8, .width = 30, .height = 13,
             .caption = "Fish && &Chips"},
            {.className = "TButton", .name = "buBeta", .left = 8, .top = 30, .width = 75, .height = 25,
             .caption = "&Beta", .tabOrder = 1, .events = {{"OnClick", "buBetaClick"}}},
            {.className = "TButton", .name = "buBravo", .left = 96, .top = 30, .width = 75, .height = 25,
             .caption = "&Bravo", .tabOrder = 0, .events = {{"OnClick", "buBravoClick"}}},
            {.className = "TButton", .name = "buSalt", .left = 8, .top = 64, .width = 75, .height = 25,
             .caption = "Salt && Pepper", .tabOrder = 2, .events = {{"OnClick", "buSaltClick"}}},
        },
    };
}

class TTestForm : public TForm {
public:
    TLabel* laText = nullptr;
    TButton* buBeta = nullptr;
    TButton* buBravo = nullptr;
    TButton* buSalt = nullptr;

    std::vector<std::string> calls; // handlers in the order they ran
    bool everyFieldFilledAtCreate = false; // what FormCreate found

    explicit TTestForm(const FormLayout& layout = testLayout())
    {
        // The strings must match the layout's component and handler names letter for letter, so a
        // rename has to be made in both places. failingCreate is offered too, though testLayout()
        // never names it: a test selects it by putting that name in an event.
        ReadLayout(layout,
            {
                publishedField("laText", laText),
                publishedField("buBeta", buBeta),
                publishedField("buBravo", buBravo),
                publishedField("buSalt", buSalt),
            },
            {
                publishedHandler("FormCreate", this, &TTestForm::FormCreate),
                publishedHandler("buBetaClick", this, &TTestForm::buBetaClick),
                publishedHandler("buBravoClick", this, &TTestForm::buBravoClick),
                publishedHandler("buSaltClick", this, &TTestForm::buSaltClick),
                publishedHandler("failingCreate", this, &TTestForm::failingCreate),
            });
    }

    void FormCreate(QObject*)
    {
        // One null pointer among the four is enough to make this false.
        everyFieldFilledAtCreate = laText && buBeta && buBravo && buSalt;
        calls.push_back("FormCreate");
    }
    void buBetaClick(QObject*) { calls.push_back("buBetaClick"); }
    void buBravoClick(QObject*) { calls.push_back("buBravoClick"); }
    void buSaltClick(QObject*) { calls.push_back("buSaltClick"); }
    void failingCreate(QObject*)
    {
        // Recorded first, since nothing after the throw would run.
        calls.push_back("failingCreate");
        throw massage::EReadError();
    }
};
