#pragma once

// What a port of the forms layer provides, and nothing else.
//
// The controls keep their own state: place, size, caption, font, visibility, checked state,
// tab order. Every rule about them (the modal showing, closing, the radio group's tab stop,
// the first showing kept on screen and kept there when the area changes, the command line, the fonts' stand-ins, every range)
// lives in common/, the same on every port. A port shows each control with a peer of its
// platform's (a widget, a window, an element): createPeer makes it, and the control tells it
// what changed through the calls below, in laid-out pixels (96 to the inch). What the user
// does comes back through the notices at the end of this file, which the port calls, and
// through fire() (Control.h) for the handlers.
//
// Every port guarantees:
// - runUntil nests: ShowModal runs it from inside a handler that the outer loop called, and
//   a handler may show a message box from inside either.
// - a touch press reaches the controls after a move to where it lands, as a mouse's does, so
//   that OnMouseMove sees the finger first.
// - nothing a handler throws passes back into the platform (fire() and runUntil catch it and
//   hand it to handleException).
//
// A new port is a folder src/vcl/<port>/ that defines what this header declares, its CMake
// (src/vcl/<port>/CMakeLists.txt: vokrinta_vcl and the vcl_add_* functions) and a driver for
// the conformance suite (tests/conformance/).

#include "Form.h"
#include "VersionInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vcl::port {

enum class Kind { Form, Label, RadioButton, Button, Panel, SpeedButton };

// A size in laid-out pixels.
struct Extent {
    int width = 0;
    int height = 0;
};

// The peer of one control.
class Peer {
public:
    virtual ~Peer() = default;

    virtual void setName(const String& name) = 0;
    // In the parent's client area; a form's Left and Top are its frame's on the screen, its
    // width and height its client area's.
    virtual void setBounds(int left, int top, int width, int height) = 0;
    // A form's title, a control's caption, a label's lines (joined by line feeds).
    virtual void setText(const String& text) = 0;
    // The control's own parts (what Qt resolves against its parent's itself), and every part
    // set here or on the way up to the form; a part set nowhere is the platform's default.
    virtual void setFont(const TFontParts& own, const TFontParts& resolved) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setTabStop(bool) {}
    virtual void setChecked(bool) {}
    virtual void setBevel(TPanelBevel) {}

    // A label's text in its font: the widest line by as many rows as there are lines.
    virtual Extent textExtent(const std::vector<String>&) const { return {}; }
    // A speed button pressed, with the pointer over it.
    virtual bool down() const { return false; }
};

// The peer of a form: a top-level window.
class FormPeer : public Peer {
public:
    virtual void setBorder(TFormBorderStyle style, TBorderIcons icons) = 0;
    virtual void setColor(TColor color) = 0;
    virtual void setTaskbarTitle(const String& title) = 0;
    // A form other than the main one belongs to the main form: it stays above it, and has no
    // taskbar entry of its own where the platform has one.
    virtual void setOwner(FormPeer* owner) = 0;

    // The outer frame the window has, or would have, at its place, and the available area
    // of the screen it is on; nothing while the window system cannot tell.
    struct Placement {
        TRect frame;
        TRect area;
    };
    virtual std::optional<Placement> placement() = 0;

    // Shows it on top and active (one already shown is brought there); hides it.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void activate() = 0;
    // Shown over `over` (or over nothing), the window system's modal showing; and back, once
    // the form is hidden.
    virtual void beginModal(FormPeer* over) = 0;
    virtual void endModal() = 0;
    // Takes no input, while another form is shown modally; and takes it again.
    virtual void setInert(bool inert) = 0;
    // Puts the form's controls into the focus order: each parent's TabOrderedControls in
    // that order.
    virtual void arrangeTabOrder() = 0;
};

std::unique_ptr<FormPeer> createForm(TForm& form);
std::unique_ptr<Peer> createPeer(Kind kind, TControl& control, TWinControl& parent);

// The application's side: the platform's start, its event loop and its message box.
class Platform {
public:
    virtual ~Platform() = default;

    // Runs the event loop until done() holds, or until quit(); false after quit(), which
    // ends every loop, the nested ones too.
    virtual bool runUntil(const std::function<bool()>& done) = 0;
    // The same for the application's own loop, the outermost.
    virtual void run(const std::function<bool()>& done) { runUntil(done); }
    // Makes the innermost runUntil look at its condition again.
    virtual void wake() = 0;
    virtual void quit() = 0;

    // The form that has the input now, if it is one of ours.
    virtual TForm* activeForm() const = 0;
    // Shows `message` in a message box titled `title`, over the active window, and waits
    // for the user.
    virtual void showMessage(const String& title, const String& message) = 0;
    // The application's title, for the taskbar and the desktop.
    virtual void setTitle(const String& title, bool namedByVersionInfo) = 0;
    // The forms are gone; the platform goes next.
    virtual void finish() {}
};

// The platform's options that take a value (Qt's -platform NAME, say), for --help and so
// that their values are not taken for the program's own arguments. A null description is
// accepted but not listed.
struct Option {
    const char* name;
    const char* valueName;
    const char* description;
};
const std::vector<Option>& platformOptions();

// How the platform's programs take their command line; checkArguments and --help (common/)
// follow it.
struct CommandLine {
    // An argument the program does not read is passed over, not refused.
    bool passesOverOthers = false;
    // An option may start with a slash as well as a dash (/?).
    bool slashOptions = false;
    // Shows the text of --help or --version (lines, each ending in a line feed) under the
    // title; null: on standard output.
    void (*show)(const String& title, const String& text) = nullptr;
};
const CommandLine& commandLine();

// Starts the platform for the program `identity` names; `argv` loses the platform's own
// options, and once they are out, checkArguments judges the rest. Throws EStartupError with
// the one line to tell the user.
std::unique_ptr<Platform> start(int& argc, char** argv, const TVersionInfo& identity,
                                bool namedByVersionInfo);
// Throws EStartupError for any argument but --help and --version, unless the platform's
// command line passes over the others (common/).
void checkArguments(int argc, char** argv);

// The bytes of the program's resource `name` (forms/<NAME>, VERSIONINFO), or nothing.
std::optional<String> resource(const String& name);

// Whether the platform has the face; asked of the faces below and their stand-ins.
bool hasFace(const String& face);

// The faces the layouts name that a system may lack, each with what stands in for it,
// nearest first (common/). A control is given the first of them the platform has.
struct FontStandIns {
    String face;
    std::vector<String> standIns;
};
const std::vector<FontStandIns>& fontStandIns();
// The face a control shows for `face`: itself, or its first stand-in that the platform has.
const String& shownFace(const String& face);
// The share of its own advances that the face shown for `face` is set with (common/): 1,
// unless a stand-in whose glyphs run wider than the face it stands for is shown, which is
// narrowed to the face's measures, so that text fits the layouts made with the face. The
// share is the same at every size and scale; a port that can space a face by a share of
// its advances gives it.
double shownFaceSpacing(const String& face);

// The pixel height to give a font laid out `height` pixels high (negative: its characters',
// as layouts give it) on a screen of `dpi` pixels per inch, for a port that scales the layout
// itself (common/). A scaled font must not grow faster than the layout it lies in: its height
// is the layout's scaled and rounded toward zero, and smaller still while its text would be
// wider than the layout's scale allows (a face's hinting widens its glyphs at some sizes).
// `width(h)` is the port's measure, in pixels, of the text fontSample() gives in the font at
// pixel height h (of the same sign); at 96 pixels per inch nothing is measured.
int scaledFontHeight(int height, int dpi, const std::function<int(int height)>& width);
// The text a font's growth is measured by: the layouts' letters, digits and punctuation.
const String& fontSample();

// ---- what the port tells the controls ------------------------------------------------------

// The user asked to close the form (the close box, the system menu, Alt+F4).
void closeRequested(TForm& form);
// The user or the window system moved the form's frame, or resized its client area.
void moved(TForm& form, int left, int top);
void resized(TForm& form, int width, int height);
// The window system now knows the frame it gave the form, which placement() had to guess.
void framed(TForm& form);
// The available area of the screen changed (its size, a turn, a zoom, a panel): each shown
// form is kept inside it as at its first showing, from where it is now, and a hidden one at
// its next showing.
void areaChanged();
// The user checked a radio button (a click, an arrow key).
void checked(TRadioButton& button);

} // namespace vcl::port
