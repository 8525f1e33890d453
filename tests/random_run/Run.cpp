// The random run's own part, the same on every port: see Run.h.

#include "Run.h"

#include "Program.h"
#include "Random.h"
#include "Unit1.h"
#include "Unit2.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace random_run {

namespace {

constexpr std::uint64_t defaultSeed = 20261216;
constexpr long defaultEvents = 100000;
// A run that makes no progress for this long hangs: no event takes more than a moment.
constexpr auto hangAfter = std::chrono::seconds(60);
// How many of the latest events a failure shows.
constexpr std::size_t shownEvents = 16;

std::string number(long long value)
{
    return std::to_string(value);
}

// SplitMix64: the run's own random source, the same on every platform and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // A value in [0, bound); the bias of the modulo is far below anything that matters here.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool percent(int chance) { return below(100) < chance; }
    // The index of one of `weights`, picked in proportion to them.
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int roll = below(total);
        int index = 0;
        for (int w : weights) {
            if (roll < w)
                return index;
            roll -= w;
            ++index;
        }
        return index - 1;
    }

private:
    std::uint64_t state_;
};

// What a failure tells: the seed, the event, and the events that led to it. The watchdog's
// thread reads it too.
struct History {
    std::uint64_t seed = defaultSeed;
    std::atomic<long> event{0};       // the latest event begun
    std::atomic<long> progress{0};    // moves on with every step of the run
    std::atomic<bool> waiting{false}; // for a fresh program's question window to come up
    std::mutex lock;
    std::deque<std::string> latest;
    // For the crash handler, which may only write out what is already made.
    char crashNote[512] = "random_run: crashed during start-up\n";

    void begin(long number, const std::string& line)
    {
        event = number;
        ++progress;
        std::snprintf(crashNote, sizeof crashNote,
                      "random_run: crashed in event %ld of seed %llu: %s\n"
                      "  replay: random_run --seed %llu --events %ld\n",
                      number, static_cast<unsigned long long>(seed), line.c_str(),
                      static_cast<unsigned long long>(seed), number);
        const std::lock_guard guard(lock);
        latest.push_back(join(std::to_string(number), ": ", line));
        if (latest.size() > shownEvents)
            latest.pop_front();
    }

    std::string lines()
    {
        const std::lock_guard guard(lock);
        std::string text;
        for (const std::string& line : latest)
            text += join("    ", line, "\n");
        return text;
    }
};
History history;

// Ends the run with what went wrong. `checked` is the event after which it was found, when
// that is not the latest one sent: an event that opens the prompt is checked once the prompt
// has closed, after the events sent inside it.
[[noreturn]] void fail(const std::string& what, long checked = -1,
                       const std::string& checkedText = {})
{
    const auto seed = static_cast<unsigned long long>(history.seed);
    const long event = history.event;
    if (checked < 0 || checked == event)
        std::fprintf(stderr, "random_run: FAILED at event %ld of seed %llu: %s\n", event, seed,
                     what.c_str());
    else
        std::fprintf(stderr,
                     "random_run: FAILED after event %ld (checked once the prompt it opened "
                     "had closed, at event %ld) of seed %llu: %s\n",
                     checked, event, seed, what.c_str());
    if (checked >= 0 && checked != event && !checkedText.empty())
        std::fprintf(stderr, "  event %ld: %s\n", checked, checkedText.c_str());
    std::fprintf(stderr,
                 "  replay: random_run --seed %llu --events %ld\n"
                 "  the latest events, the last one sent last:\n%s",
                 seed, event, history.lines().c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// Fails the run, with the seed and the event, when it stops making progress.
class Watchdog {
public:
    Watchdog() : thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch()
    {
        std::unique_lock guard(lock_);
        long seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!wake_.wait_for(guard, std::chrono::seconds(1), [this] { return stop_; })) {
            const long now = history.progress;
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >= hangAfter)
                fail(history.waiting ? "no progress for a minute: a fresh program's question "
                                       "window never came up after this event"
                                     : "no progress for a minute: the program hangs in this event");
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

vcl::TRadioButton* answer(int index)
{
    vcl::TRadioButton* const answers[] = {Form1->RadioButton1, Form1->RadioButton2,
                                          Form1->RadioButton3, Form1->RadioButton4,
                                          Form1->RadioButton5};
    return answers[index];
}

const vcl::TForm* question()
{
    return Form1;
}

const vcl::TForm* prompt()
{
    return Form2;
}

// What one event was, for the checks after it.
struct Event {
    long number = 0;
    bool promptUp = false;       // the prompt was shown when it began
    bool closesQuestion = false; // a close request or Alt+F4 to the question window
    std::string text;
};

std::string buttonName(Button button)
{
    return button == leftButton ? "left" : button == rightButton ? "right" : "middle";
}

std::string formName(const vcl::TForm* form)
{
    return form ? form->Name() : "no window";
}

class RandomRun {
public:
    RandomRun(Port& port, std::uint64_t seed, long events, bool trace)
        : port_(port)
        , seed_(seed)
        , events_(events)
        , trace_(trace)
        , rng_(seed)
    {
    }

    long generated() const { return generated_; }

    // A program has just been started: its own random source is seeded from the run's, and
    // the first event waits for the question window to come up.
    void programStarted()
    {
        ++programs_;
        quiz::processRandom().seed(static_cast<std::uint32_t>(rng_.next()));
        port_.dropLater();
        held_ = noButton;
        keyDown_.reset();
        // Across after down, here and in aim(), as the run has always drawn them, so that a
        // seed still gives the run it gave before.
        const int y = rng_.between(0, 599);
        const int x = rng_.between(0, 799);
        pointer_ = Point{x, y};
        port_.programStarted(pointer_);
        lastModal_ = false;
        lastVerdict_ = Form1->Panel1->Visible();
        lastYes_ = yesPlace();
        lastAnswer_ = checkedAnswer();
        port_.later([this] { begin(); });
    }

    // Its event loop has returned: the program ended, or the run has had all its events.
    void programReturned()
    {
        port_.dropLater(); // with the event it had queued next
        if (generated_ >= events_)
            return;
        if (!vcl::Application->Terminated())
            fail("the event loop returned, yet the program had not ended");
        ++programEnds_;
    }

    void report()
    {
        std::printf("random_run: seed %llu, %ld events passed: %d programs (%d ended by closing "
                    "the question window), %d prompts opened, %d jumps of \"Да\", %d verdicts, "
                    "%d changes of answer; %ld events in the prompt\n",
                    static_cast<unsigned long long>(seed_), generated_, programs_, programEnds_,
                    promptsOpened_, jumps_, verdicts_, answerChanges_, inPrompt_);
        std::printf("random_run: memory once the first question window was up: %s; at the end: "
                    "%s\n",
                    memoryAtStart_.c_str(), port_.memory().c_str());
        if (const std::string notes = port_.notes(); !notes.empty())
            std::printf("random_run: %s\n", notes.c_str());
        std::fflush(stdout);
        // A long run that never got somewhere tells nothing of it: the events miss their targets.
        if (generated_ >= 20000) {
            std::string missed;
            for (auto [count, what] :
                 {std::pair{promptsOpened_, "opened the prompt"},
                  std::pair{jumps_, "made \"Да\" jump"}, std::pair{verdicts_, "showed a verdict"},
                  std::pair{answerChanges_, "changed the answer"},
                  std::pair{programEnds_, "ended the program"}}) {
                if (count == 0)
                    missed += join(missed.empty() ? "" : ", ", what);
            }
            if (!missed.empty())
                fail(join("the run never ", missed, ": its events miss their targets"));
        }
    }

private:
    void post()
    {
        port_.later([this] { step(); });
    }

    void begin()
    {
        ++history.progress;
        history.waiting = true; // for the watchdog, should it never come
        port_.waitForQuestion();
        history.waiting = false;
        if (memoryAtStart_.empty())
            memoryAtStart_ = port_.memory();
        post();
    }

    // One event. The next one is queued before it is sent, so that the prompt's modal loop,
    // should this event open it, has it to run.
    void step()
    {
        if (vcl::Application->Terminated())
            return;
        // Steps run one at a time in the program's event loop, or one deep in the prompt's
        // modal loop: any other loop that runs them is one too many.
        if (depth_ > 1 || (depth_ == 1 && !Form2->Modal()))
            fail(join("an event loop other than the prompt's runs inside an event",
                      port_.modalState()));
        if (generated_ >= events_) {
            finish();
            return;
        }
        post();
        if (Form2->Modal() && !lastModal_)
            ++promptsOpened_;
        lastModal_ = Form2->Modal();
        if (Form2->Modal())
            ++inPrompt_;
        ++depth_;
        Event event = send(++generated_);
        --depth_;
        check(event);
        lastModal_ = Form2->Modal();
    }

    // The run has had its events: the prompt, if up, is closed, then the loop ends.
    void finish()
    {
        if (Form2->Modal()) {
            Form2->SetModalResult(vcl::mrCancel);
            post();
            return;
        }
        port_.quit();
    }

    static Point yesPlace() { return {Form2->SpeedButton1->Left(), Form2->SpeedButton1->Top()}; }

    static int checkedAnswer()
    {
        for (int i = 0; i < 5; ++i)
            if (answer(i)->Checked())
                return i;
        return -1;
    }

    void check(const Event& event)
    {
        const auto failed = [&event](const std::string& what) {
            fail(what, event.number, event.text);
        };
        const Point yes = yesPlace();
        if (yes.x < 0 || yes.x > 139 || yes.y < 0 || yes.y > 99)
            failed(join("\"Да\" is at ", pointText(yes), ", outside 0..139 x 0..99"));

        int checked = 0;
        for (int i = 0; i < 5; ++i)
            checked += answer(i)->Checked() ? 1 : 0;
        if (checked != 1)
            failed(join(number(checked), " answers are checked"));

        // Checked inside the prompt's modal loop (one step deep) the prompt is up, since an event
        // that closes it ends its loop only once it is over; checked in the program's loop, it
        // is down.
        const bool inPrompt = depth_ == 1;
        if (const std::string fault = port_.windowFault(inPrompt); !fault.empty())
            failed(fault);
        if (Form2->Modal() != inPrompt)
            failed(join(inPrompt ? "the prompt's modal loop runs, yet it is not modal"
                                 : "the prompt is modal with no modal loop running",
                        port_.modalState()));
        if (Form2->Visible() != inPrompt)
            failed(inPrompt ? "the prompt is hidden inside its modal loop"
                            : "the prompt is shown outside its modal loop");

        const bool mayEnd = event.closesQuestion && !event.promptUp;
        if (vcl::Application->Terminated() && !mayEnd)
            failed(event.promptUp && event.closesQuestion
                       ? "closing the question window under the prompt ended the program"
                       : "the program ended without its question window being closed");
        if (mayEnd && !vcl::Application->Terminated())
            failed("the question window was closed, yet the program goes on");
        if (!vcl::Application->Terminated() && !Form1->Visible())
            failed("the question window is hidden, yet the program goes on");

        if (!(yes == lastYes_))
            ++jumps_;
        lastYes_ = yes;
        const bool verdict = Form1->Panel1->Visible();
        if (verdict && !lastVerdict_)
            ++verdicts_;
        lastVerdict_ = verdict;
        const int answer = checkedAnswer();
        if (answer != lastAnswer_)
            ++answerChanges_;
        lastAnswer_ = answer;
    }

    // ---- Where events go ----

    std::string describe(Point at) { return port_.describe(at, held_); }

    // A point to aim at: mostly on the controls that do something, often anywhere on or near
    // a window, sometimes anywhere at all, off the screen too.
    Point aim()
    {
        const bool promptShown = Form2->Visible();
        const int kind = rng_.weighted({60, 25, 15});
        if (kind == 0) {
            const vcl::TControl* target = nullptr;
            if (promptShown) {
                switch (rng_.weighted({45, 8, 4, 12})) {
                case 0:
                    target = Form2->SpeedButton1;
                    break;
                case 1:
                    target = Form2->SpeedButton2;
                    break;
                case 2:
                    target = Form2->Label1;
                    break;
                default: // the question window, which the prompt blocks
                    target = rng_.percent(50) ? static_cast<const vcl::TControl*>(Form1->Button2)
                                              : answer(rng_.below(5));
                }
            } else {
                switch (rng_.weighted({40, 14, 22, 16, 8})) {
                case 0:
                    target = answer(rng_.below(5));
                    break;
                case 1:
                    target = Form1->Button1;
                    break;
                case 2:
                    target = Form1->Button2;
                    break;
                case 3:
                    target = Form1->Button3;
                    break;
                default:
                    target = rng_.percent(50) ? static_cast<const vcl::TControl*>(Form1->Label4)
                                              : Form1->Label1;
                }
            }
            const Area area = port_.area(target);
            // Inside it, or on its very edge.
            const int w = std::max(1, area.width);
            const int h = std::max(1, area.height);
            int y = rng_.below(h);
            int x = rng_.below(w);
            if (rng_.percent(10)) {
                y = rng_.below(h);
                x = rng_.percent(50) ? 0 : w - 1;
            }
            return {area.left + x, area.top + y};
        }
        if (kind == 1) {
            const vcl::TForm* form = promptShown && rng_.percent(70) ? prompt() : question();
            const Area area = port_.area(form);
            const int x = rng_.between(area.left - 20, area.left + area.width - 1 + 20);
            const int y = rng_.between(area.top - 20, area.top + area.height - 1 + 20);
            return {x, y};
        }
        const int x = rng_.between(-200, 1000);
        const int y = rng_.between(-200, 800);
        return {x, y};
    }

    // ---- Sending ----

    // `soon` sends it right after the one before, as the second click of a double click.
    void mouse(PointerEvent type, Button button, Point at, Modifiers modifiers = noModifier,
               bool soon = false)
    {
        if (vcl::Application->Terminated())
            return;
        const Buttons before = held_;
        if (type == PointerEvent::press)
            held_ |= button;
        else if (type == PointerEvent::release)
            held_ &= ~static_cast<Buttons>(button);
        // Mostly far apart in time, now and then close enough for a double click.
        timestamp_ += soon || rng_.percent(10) ? rng_.between(20, 100) : rng_.between(500, 1500);
        pointer_ = at;
        port_.pointer(type, button, at, before, held_, modifiers, timestamp_);
    }

    void moveTo(Point at) { mouse(PointerEvent::move, noButton, at); }

    Button someButton()
    {
        switch (rng_.weighted({80, 15, 5})) {
        case 0:
            return leftButton;
        case 1:
            return rightButton;
        default:
            return middleButton;
        }
    }

    Modifiers someModifiers()
    {
        switch (rng_.weighted({90, 5, 3, 2})) {
        case 0:
            return noModifier;
        case 1:
            return shiftModifier;
        case 2:
            return controlModifier;
        default:
            return altModifier;
        }
    }

    void key(const vcl::TForm* form, bool press, Key key, char letter, Modifiers modifiers,
             bool repeat = false)
    {
        if (!vcl::Application->Terminated() && form && port_.shown(form))
            port_.key(form, press, key, letter, modifiers, repeat);
    }

    // The window that keys go to: the focus window, or mostly the question window without one.
    const vcl::TForm* keyWindow()
    {
        const vcl::TForm* form = port_.focusForm();
        if (!form || rng_.percent(15))
            form = port_.shown(prompt()) && rng_.percent(50) ? prompt() : question();
        return form;
    }

    // A key pressed and released with its modifiers, which go down first and up last, as a
    // keyboard sends them.
    void keyClick(const vcl::TForm* form, Key code, char letter, Modifiers modifiers)
    {
        static constexpr std::pair<Modifier, Key> modifierKeys[] = {
            {shiftModifier, Key::shift}, {controlModifier, Key::control}, {altModifier, Key::alt}};
        Modifiers down = noModifier;
        for (auto [modifier, modifierKey] : modifierKeys) {
            if (modifiers & modifier) {
                down |= modifier;
                key(form, true, modifierKey, 0, down);
            }
        }
        key(form, true, code, letter, modifiers);
        // Now and then held long enough to repeat.
        if (rng_.percent(8)) {
            for (int i = rng_.between(1, 3); i > 0; --i)
                key(form, true, code, letter, modifiers, true);
        }
        key(form, false, code, letter, modifiers);
        for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
            if (modifiers & it->first) {
                down &= ~static_cast<Modifiers>(it->first);
                key(form, false, it->second, 0, down);
            }
        }
    }

    // Sends one random event; returns what it was.
    Event send(long number)
    {
        Event event;
        event.number = number;
        event.promptUp = Form2->Modal();
        const int kind = rng_.weighted({30, 6, 4, 8, 18, 6, 2, 4, 16, 3, 2});
        const auto begin = [&](const std::string& text) {
            event.text = join(event.promptUp ? "[prompt] " : "", text);
            history.begin(number, event.text);
            if (trace_)
                std::fprintf(stderr, "%ld: %s\n", number, event.text.c_str());
        };
        switch (kind) {
        case 0: { // a move
            const Point to = aim();
            begin(join("move to ", describe(to)));
            moveTo(to);
            break;
        }
        case 1: { // a press, after a move there
            const Point at = aim();
            const Button button = someButton();
            begin(join("press ", buttonName(button), " at ", describe(at)));
            moveTo(at);
            const Modifiers modifiers = someModifiers();
            mouse(PointerEvent::press, button, at, modifiers);
            break;
        }
        case 2: { // a press where the pointer is, as on "Да" when it lands under it
            const Button button = someButton();
            begin(
                join("press ", buttonName(button), " where the pointer is, ", describe(pointer_)));
            const Modifiers modifiers = someModifiers();
            mouse(PointerEvent::press, button, pointer_, modifiers);
            break;
        }
        case 3: { // a release of a button held, here or after a move
            if (held_ == noButton) {
                const Point to = aim();
                begin(join("move to ", describe(to)));
                moveTo(to);
                break;
            }
            Button button = leftButton;
            for (Button b : {leftButton, rightButton, middleButton}) {
                if (held_ & b) {
                    button = b;
                    break;
                }
            }
            const Point at = rng_.percent(50) ? pointer_ : aim();
            begin(join("release ", buttonName(button), " at ", describe(at)));
            moveTo(at);
            mouse(PointerEvent::release, button, at);
            break;
        }
        case 4: { // a click
            const Point at = aim();
            const Button button = rng_.percent(90) ? leftButton : someButton();
            begin(join("click ", buttonName(button), " at ", describe(at)));
            moveTo(at);
            mouse(PointerEvent::press, button, at);
            mouse(PointerEvent::release, button, at);
            break;
        }
        case 5: { // a drag: press, a few moves, release
            const Point from = aim();
            const int moves = rng_.between(1, 6);
            begin(join("drag from ", describe(from), ", ", std::to_string(moves), " moves"));
            moveTo(from);
            mouse(PointerEvent::press, leftButton, from);
            Point to = from;
            for (int i = 0; i < moves; ++i) {
                to = aim();
                moveTo(to);
            }
            mouse(PointerEvent::release, leftButton, to);
            break;
        }
        case 6: { // a double click
            const Point at = aim();
            begin(join("double click at ", describe(at)));
            moveTo(at);
            for (int i = 0; i < 2; ++i) {
                mouse(PointerEvent::press, leftButton, at, noModifier, i > 0);
                mouse(PointerEvent::release, leftButton, at, noModifier, true);
            }
            break;
        }
        case 7: { // a wheel turn, where the pointer is or after a move
            const Point at = rng_.percent(50) ? pointer_ : aim();
            Point delta;
            if (rng_.percent(80))
                delta = {0, rng_.percent(50) ? 120 : -120};
            else
                delta = {rng_.percent(50) ? 120 : -120, 0};
            begin(join("wheel ", pointText(delta), " at ", describe(at)));
            moveTo(at);
            if (!vcl::Application->Terminated())
                port_.wheel(at, delta, held_);
            break;
        }
        case 8: // a key, mostly to the window that has the focus
            sendKey(keyWindow(), event, begin);
            break;
        case 9: { // a key held down over other events: pressed, repeating, or let go
            const vcl::TForm* form = keyWindow();
            if (keyDown_ && rng_.percent(50)) {
                begin(join("let go of the held ", keyDown_->name, " in ", formName(form)));
                key(form, false, keyDown_->key, keyDown_->letter, noModifier);
                keyDown_.reset();
            } else if (keyDown_) {
                begin(join("the held ", keyDown_->name, " repeats in ", formName(form)));
                key(form, true, keyDown_->key, keyDown_->letter, noModifier, true);
            } else {
                static const HeldKey holdable[] = {
                    {Key::space, 0, "Space"},
                    {Key::enter, 0, "Enter"},
                    {Key::tab, 0, "Tab"},
                    {Key::down, 0, "Down"},
                    {Key::up, 0, "Up"},
                    {Key::escape, 0, "Esc"},
                    {Key::letter, 'x', "letter 'x'"},
                };
                keyDown_ = holdable[rng_.below(7)];
                begin(join("press and hold ", keyDown_->name, " in ", formName(form)));
                key(form, true, keyDown_->key, keyDown_->letter, noModifier);
            }
            break;
        }
        default: { // a close request, as the window manager or the program makes it
            const bool toQuestion = event.promptUp ? rng_.percent(60) : rng_.percent(5);
            const vcl::TForm* form = toQuestion ? question() : prompt();
            const int kind = port_.closeKinds(form) > 1 && rng_.percent(50) ? 1 : 0;
            begin(join(port_.closeName(kind), " on ", form->Name()));
            event.closesQuestion = toQuestion;
            port_.close(form, kind);
            break;
        }
        }
        return event;
    }

    template <class Begin>
    void sendKey(const vcl::TForm* form, Event& event, const Begin& begin)
    {
        struct Choice {
            Key key;
            Modifiers modifiers;
            const char* name;
            int weight;
        };
        static const Choice keys[] = {
            {Key::tab, noModifier, "Tab", 14},
            {Key::backtab, shiftModifier, "Shift+Tab", 8},
            {Key::up, noModifier, "Up", 5},
            {Key::down, noModifier, "Down", 5},
            {Key::left, noModifier, "Left", 5},
            {Key::right, noModifier, "Right", 5},
            {Key::space, noModifier, "Space", 14},
            {Key::enter, noModifier, "Enter", 8},
            {Key::keypadEnter, noModifier, "keypad Enter", 2},
            {Key::escape, noModifier, "Esc", 5},
            {Key::f4, altModifier, "Alt+F4", 5},
            {Key::letter, noModifier, "a letter", 10},
            {Key::letter, altModifier, "Alt+a letter", 2},
            {Key::menu, noModifier, "Menu", 1},
            {Key::f10, noModifier, "F10", 1},
        };
        int total = 0;
        for (const Choice& k : keys)
            total += k.weight;
        const Choice* chosen = nullptr;
        for (;;) {
            int roll = rng_.below(total);
            for (const Choice& k : keys) {
                if (roll < k.weight) {
                    chosen = &k;
                    break;
                }
                roll -= k.weight;
            }
            // Alt+F4 on the question window ends the program: now and then only.
            if (!(chosen->key == Key::f4 && form == question() && !event.promptUp
                  && !rng_.percent(15)))
                break;
        }
        char letter = 0;
        std::string which;
        if (chosen->key == Key::letter) {
            letter = static_cast<char>('a' + rng_.below(26));
            which = join(" '", std::string_view(&letter, 1), "'");
        }
        begin(join(chosen->name, " to ", formName(form), which));
        event.closesQuestion = chosen->key == Key::f4 && form == question();
        keyClick(form, chosen->key, letter, chosen->modifiers);
    }

    Port& port_;
    const std::uint64_t seed_;
    const long events_;
    const bool trace_;
    Rng rng_;
    long generated_ = 0;
    int depth_ = 0; // steps under way, one in another when the prompt's loop runs

    // The pointer as the window system knows it.
    Point pointer_;
    Buttons held_ = noButton;
    long timestamp_ = 0;
    // A key held down over other events.
    struct HeldKey {
        Key key;
        char letter;
        std::string name;
    };
    std::optional<HeldKey> keyDown_;

    // What the run got to, for its report.
    int programs_ = 0;
    int programEnds_ = 0;
    int promptsOpened_ = 0;
    long inPrompt_ = 0;
    int jumps_ = 0;
    int verdicts_ = 0;
    int answerChanges_ = 0;
    bool lastModal_ = false;
    bool lastVerdict_ = false;
    Point lastYes_;
    int lastAnswer_ = 0;
    std::string memoryAtStart_;
};

constexpr const char* usageLine = "usage: random_run [--seed S] [--events N] [--trace]\n";

[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr, "random_run: %s\n%s", problem.c_str(), usageLine);
    std::exit(2);
}

bool wholeNumber(const char* text, unsigned long long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && text[0] != '-';
}

} // namespace

std::string pointText(Point p)
{
    return join("(", number(p.x), ",", number(p.y), ")");
}

const char* crashNote()
{
    return history.crashNote;
}

int run(int argc, char* argv[], Port& port)
{
    unsigned long long seed = defaultSeed;
    unsigned long long events = defaultEvents;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--seed") {
            if (!wholeNumber(i + 1 < argc ? argv[++i] : nullptr, seed))
                usage("--seed takes a whole number");
        } else if (option == "--events") {
            if (!wholeNumber(i + 1 < argc ? argv[++i] : nullptr, events) || events > 1000000000)
                usage("--events takes a whole number up to 1000000000");
        } else if (option == "--trace")
            trace = true;
        else if (option == "--help") {
            std::fputs(usageLine, stdout);
            return EXIT_SUCCESS;
        } else
            usage(join("unknown argument ", option));
    }
    history.seed = seed;
    Watchdog watchdog;

    RandomRun run(port, seed, static_cast<long>(events), trace);
    // The program reads no arguments of its own.
    int programArgc = 1;
    char* programArgv[] = {argv[0], nullptr};
    while (run.generated() < static_cast<long>(events)) {
        {
            vcl::TApplication application(programArgc, programArgv);
            try {
                startProgram();
            } catch (const std::exception& e) {
                fail(join("start-up failed: ", e.what()));
            }
            run.programStarted();
            application.Run();
            run.programReturned();
        }
        port.programGone();
    }
    run.report();
    return EXIT_SUCCESS;
}

} // namespace random_run
