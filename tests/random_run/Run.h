#pragma once

// A long random run of the whole program, the same on every port of the forms layer. The two
// windows, made as the program makes them, take random pointer moves, presses, drags,
// releases, wheel turns, keys and close requests, from inside the prompt's modal loop too, and
// after every event the program's invariants are checked: "Да" lies where it may land, exactly
// one answer is checked, at most one modal loop runs and it is the prompt's, and the program
// ends only when the question window is closed with no prompt over it. When it ends, a fresh
// program starts and the run goes on.
//
//     random_run [--seed S] [--events N] [--trace]
//
// The run is fixed by its seed, the program's random source included: a failure names the
// seed and the event, and `random_run --seed S --events N` with the numbers it gives replays
// the run exactly up to it. --trace prints every event as it is sent.
//
// Run.cpp holds all of it that is the same everywhere: the run's random source, the choice of
// events, the invariants, the command line, the failure report and the hang watchdog. A port
// (qt.cpp, win32.cpp) gives it a Port: how an event reaches the program's windows there, and
// what the window system says of them. Neither this header nor Run.cpp names a toolkit.

#include "Vcl.h"

#include <functional>
#include <string>
#include <string_view>

namespace random_run {

// A place on the screen, in the pixels that the port's pointer events use.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle on the screen: its top left corner and its size.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A pointer button, and the set of those held down.
enum Button : unsigned { noButton = 0, leftButton = 1, rightButton = 2, middleButton = 4 };
using Buttons = unsigned;

// The modifier keys held with an event.
enum Modifier : unsigned {
    noModifier = 0,
    shiftModifier = 1,
    controlModifier = 2,
    altModifier = 4
};
using Modifiers = unsigned;

// The keys the run presses. `letter` is one of a..z, the letter given with it; `backtab` is
// what Tab is with Shift held (the port presses Shift itself, as a key of its own, first).
enum class Key {
    tab,
    backtab,
    up,
    down,
    left,
    right,
    space,
    enter,
    keypadEnter,
    escape,
    f4,
    letter,
    menu,
    f10,
    shift,
    control,
    alt,
};

enum class PointerEvent { move, press, release };

// What the run needs of a port.
class Port {
public:
    virtual ~Port() = default;

    // ---- The program's event loops ----

    // Runs `task` from the event loop that runs next: the program's, or the prompt's modal
    // loop when the event being sent opens it. One task waits at a time; a new one replaces it.
    virtual void later(std::function<void()> task) = 0;
    // Drops the task waiting, if any: its program has ended.
    virtual void dropLater() = 0;
    // Ends the program's event loop with the program still going: the run has had its events.
    virtual void quit() = 0;
    // Runs the program's events until its question window is shown and active, as a user
    // finds it.
    virtual void waitForQuestion() = 0;
    // A program is about to take events (its forms are made, its loop not yet run), the
    // pointer at `pointer`, no button or key held; and one is gone, its application object
    // with it.
    virtual void programStarted(Point pointer) = 0;
    virtual void programGone() {}

    // ---- What the window system shows ----

    virtual bool shown(const vcl::TForm* form) = 0;
    // The form that has the keyboard focus, if it is shown; else null.
    virtual const vcl::TForm* focusForm() = 0;
    // Where a control lies on the screen; for a form, its client area.
    virtual Area area(const vcl::TControl* control) = 0;
    // Where a pointer event at `at` goes, in words, with `held` down: "(x,y) on Form1.Button2".
    virtual std::string describe(Point at, Buttons held) = 0;
    // What is wrong with the windows as the window system has them, or nothing: a modal
    // window other than the prompt, the prompt modal without the window system knowing.
    // `inPrompt` says whether the prompt's modal loop runs.
    virtual std::string windowFault(bool inPrompt) = 0;
    // The windows' modal state in words, for a failure ("; the prompt is modal; ...").
    virtual std::string modalState() = 0;
    // The process's memory in words, for the report.
    virtual std::string memory() = 0;
    // Anything else the port has to tell in the report, or nothing.
    virtual std::string notes() { return {}; }

    // ---- Input, as the window system hands it to the program ----

    // A pointer event at `at` on the screen. `button` is the one pressed or released (none
    // for a move), `held` the buttons down before it and after it, `time` the event's time
    // in milliseconds, which tells a double click.
    virtual void pointer(PointerEvent event, Button button, Point at, Buttons heldBefore,
                         Buttons heldAfter, Modifiers modifiers, long time) = 0;
    // A wheel turned where the pointer is, at `at`: `delta` in eighths of a degree, across
    // and down (120 a notch; positive away from the user, or to the right).
    virtual void wheel(Point at, Point delta, Buttons held) = 0;
    // A key pressed or released in `form`, with the modifiers held as it goes (a modifier key
    // itself counts as held from its press on); `repeat` for a press that repeats one before.
    virtual void key(const vcl::TForm* form, bool press, Key key, char letter, Modifiers modifiers,
                     bool repeat) = 0;
    // The kinds of close request a form can get now (1 or 2), kind 0 as the program makes it,
    // kind 1 as the window system does; their names; and one sent.
    virtual int closeKinds(const vcl::TForm* form) = 0;
    virtual std::string closeName(int kind) = 0;
    virtual void close(const vcl::TForm* form, int kind) = 0;
};

// The text of its pieces one after another. (Appending to one string also keeps clear of
// GCC 12's -Wrestrict false positives on `"literal" + std::string` at -O2 and -O3.)
template <class... Pieces>
std::string join(const Pieces&... pieces)
{
    std::string text;
    (text.append(std::string_view(pieces)), ...);
    return text;
}

// "(x,y)".
std::string pointText(Point p);

// Runs the random run on `port` with the command line given; returns the exit status.
int run(int argc, char* argv[], Port& port);

// The line a crash handler writes: the seed and the event the run was in, with the command
// that replays it, made ahead so that a handler only writes it out.
const char* crashNote();

} // namespace random_run
