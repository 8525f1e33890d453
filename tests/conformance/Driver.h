#pragma once

// What the conformance suite needs of a port beside the forms layer's own interface: a user's
// input, as the platform hands it to the program, and what the screen shows. Each port has
// its driver (qt.cpp, win32.cpp); the cases (cases.cpp) are written once, against this and
// the vcl API.
//
// Places are in laid-out pixels (96 per inch, as the form resources give them) and points of
// a form are in its client area; a driver converts them to and from the screen's pixels.

#include "Vcl.h"

#include <functional>
#include <optional>
#include <string>

namespace conformance {

struct Point {
    int x = 0;
    int y = 0;
};

struct Message {
    std::string title;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Key {
    Tab,
    ShiftTab,
    Up,
    Down,
    Left,
    Right,
    Enter,
    KeypadEnter,
    Escape,
    Space,
    F4,
    AltF4
};

class Driver {
public:
    virtual ~Driver() = default;

    // The platform's name, for messages.
    virtual const char* name() const = 0;
    // The screen's pixels per laid-out pixel: what a place read back may be rounded by.
    virtual double scale() const = 0;

    // ---- input ----

    // Waits until the form (shown with TForm::Show or ShowModal) is on the screen and active;
    // false when it never is.
    virtual bool onScreen(const vcl::TForm& form) = 0;
    // The mouse at a point of the form's client area (which may lie outside it), with the
    // left button: a move, a press, a release. The press and the release do not move first.
    virtual void move(vcl::TForm& form, Point at) = 0;
    virtual void press(vcl::TForm& form, Point at) = 0;
    virtual void release(vcl::TForm& form, Point at) = 0;
    // A finger's tap (pressed and lifted) at that point. False when the platform cannot give
    // one at all.
    virtual bool tap(vcl::TForm& form, Point at) = 0;
    // A key pressed and released, to the active window.
    virtual void key(Key key) = 0;
    // False for a key that the platform never lets a program have (a browser keeps Alt+F4).
    virtual bool hasKey(Key) const { return true; }
    // The form's close box (the window manager's close request).
    virtual void closeBox(vcl::TForm& form) = 0;
    // Runs `step` inside the event loop that runs next or now (ShowModal's, a message box's),
    // once it has taken what is waiting.
    virtual void inLoop(std::function<void()> step) = 0;

    // ---- what the screen shows ----

    // The control's rectangle in its parent's client area; a form's client area, at 0, 0.
    virtual Rect place(const vcl::TControl& control) = 0;
    // The control with the keyboard focus, or null.
    virtual vcl::TControl* focus() = 0;
    virtual bool shown(const vcl::TForm& form) = 0;
    virtual bool active(const vcl::TForm& form) = 0;
    // Whether the form's window takes the user's input now.
    virtual bool takesInput(const vcl::TForm& form) = 0;
    // Whether anything but the face it lies on is drawn in `area` of the control.
    virtual bool ink(const vcl::TControl& control, Rect area) = 0;
    // The title and the text of the message box shown now, if one is.
    virtual std::optional<Message> messageBox() = 0;
    // Answers it with its only button.
    virtual void dismissMessageBox() = 0;
};

// The port's driver; valid once the application is initialized.
Driver& driver();

} // namespace conformance
