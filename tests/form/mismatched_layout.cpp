// A stored layout that does not match the main form: it holds a button the
// form has no field for. Linked in place of the real layout into the
// program's own entry and window, for the start-up test to run.
#include "Vorlu1.h"

const FormLayout kVorlf1Layout = {
    .className = "TVorlf1",
    .name = "Vorlf1",
    .clientWidth = 488,
    .clientHeight = 328,
    .caption = "Vorlf1",
    .color = "clBtnFace",
    .font = {.name = "MS Sans Serif", .height = -11, .color = "clWindowText"},
    .components = {
        {.className = "TButton", .name = "buHelp", .left = 16, .top = 48, .width = 75, .height = 25,
         .caption = "&Help", .tabOrder = 0},
    },
};
