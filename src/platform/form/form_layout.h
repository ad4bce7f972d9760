#pragma once

#include <string>
#include <vector>

#include "massage/errors.h"

// A form's stored layout, as data: what the form designer saved. Positions and
// sizes are in pixels at the stored PixelsPerInch and TextHeight; the form
// scales them when the display renders its font at another text height.

/// An event of a component or of the window, and the name of the form's handler for it.
struct EventBinding {
    std::string event {}; // "OnClick", "OnCreate"
    std::string handler {}; // a name in the form's handler table
};

/// One component, in the order the components are created.
struct ComponentLayout {
    std::string className {}; // "TLabel", "TButton", "TMemo", "TOpenDialog", "TSaveDialog"
    std::string name {}; // a name in the form's field table
    int left = 0; // within the window's client area
    int top = 0;
    int width = 0;
    int height = 0;
    std::string caption {}; // of a label or a button
    std::vector<std::string> lines {}; // of a memo
    int tabOrder = -1; // -1 when the component has none
    bool showAccelChar = true; // of a label: "&" marks the accelerator
    std::vector<EventBinding> events {};
};

/// The stored font of a window.
struct FontLayout {
    std::string name {}; // "MS Sans Serif"
    int height = 0; // negative: the character height in pixels at PixelsPerInch
    std::string color {}; // "clWindowText"
};

/// The window itself and its components.
struct FormLayout {
    std::string className {};
    std::string name {};
    int left = 0; // the frame's top-left corner on the screen
    int top = 0;
    int width = 0; // outer size, frame included
    int height = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string caption {};
    std::string color {}; // "clBtnFace"
    FontLayout font;
    int pixelsPerInch = 96;
    int textHeight = 13; // height of the font's text when the layout was stored
    std::vector<EventBinding> events {};
    std::vector<ComponentLayout> components {};
};

/// A stored layout the form cannot read: an unknown class, component, event
/// or handler name, or a name the form's tables lack. Raised at start-up.
class ELayoutError : public massage::Exception {
public:
    using Exception::Exception;
};
