// A long random run of the whole program. The two windows, made as the program makes them,
// take random pointer moves, presses, drags, releases, wheel turns, keys and close requests,
// from inside the prompt's modal loop too, and after every event the program's invariants are
// checked: "Да" lies where it may land, exactly one answer is checked, at most one modal loop
// runs and it is the prompt's, and the program ends only when the question window is closed
// with no prompt over it. When it ends, a fresh program starts and the run goes on.
//
//     random_run [--seed S] [--events N] [--trace]
//
// The run is fixed by its seed, the program's random source included: a failure names the
// seed and the event, and `random_run --seed S --events N` with the numbers it gives replays
// the run exactly up to it. --trace prints every event as it is sent.

#include "Program.h"
#include "Random.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"
#include "Widget.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using vcl::qt::widget;

constexpr std::uint64_t defaultSeed = 20261216;
constexpr long defaultEvents = 100000;
// A run that makes no progress for this long hangs: no event takes more than a moment.
constexpr auto hangAfter = std::chrono::seconds(60);
// How many of the latest events a failure shows.
constexpr std::size_t shownEvents = 16;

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
        latest.push_back(std::to_string(number) + ": " + line);
        if (latest.size() > shownEvents)
            latest.pop_front();
    }

    std::string lines()
    {
        const std::lock_guard guard(lock);
        std::string text;
        for (const std::string& line : latest)
            text += "    " + line + "\n";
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

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction crashActionsBefore[std::size(crashSignals)];

extern "C" void onCrash(int signal)
{
    const char* note = history.crashNote;
    ssize_t written = write(STDERR_FILENO, note, std::strlen(note));
    (void)written;
    // What handled the signal before (a sanitizer's report, or the default) takes it from
    // here: a fault comes again as the instruction runs again, and abort() raises it again.
    for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
        if (crashSignals[i] == signal)
            sigaction(signal, &crashActionsBefore[i], nullptr);
    }
}

void catchCrashes()
{
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &action, &crashActionsBefore[i]);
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

std::string pointText(QPoint p)
{
    return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

vcl::TRadioButton* answer(int index)
{
    vcl::TRadioButton* const answers[] = {Form1->RadioButton1, Form1->RadioButton2,
                                          Form1->RadioButton3, Form1->RadioButton4,
                                          Form1->RadioButton5};
    return answers[index];
}

// What one event was, for the checks after it.
struct Event {
    long number = 0;
    bool promptUp = false;       // the prompt was shown when it began
    bool closesQuestion = false; // a close request or Alt+F4 to the question window
    std::string text;
};

class RandomRun {
public:
    RandomRun(std::uint64_t seed, long events, bool trace)
        : seed_(seed)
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
        context_ = std::make_unique<QObject>();
        held_ = Qt::NoButton;
        grab_ = nullptr;
        last_ = nullptr;
        keyDown_.reset();
        pointer_ = QPoint(rng_.between(0, 799), rng_.between(0, 599));
        lastModal_ = false;
        lastVerdict_ = Form1->Panel1->Visible();
        lastYes_ = yesPlace();
        lastAnswer_ = checkedAnswer();
        QMetaObject::invokeMethod(
            context_.get(), [this] { begin(); }, Qt::QueuedConnection);
    }

    // Its event loop has returned: the program ended, or the run has had all its events.
    void programReturned()
    {
        context_.reset(); // with the event it had queued next
        if (generated_ >= events_)
            return;
        if (!vcl::Application->Terminated())
            fail("the event loop returned, yet the program had not ended");
        ++programEnds_;
    }

    void report() const
    {
        std::printf("random_run: seed %llu, %ld events passed: %d programs (%d ended by closing "
                    "the question window), %d prompts opened, %d jumps of \"Да\", %d verdicts, "
                    "%d changes of answer; %ld events in the prompt\n",
                    static_cast<unsigned long long>(seed_), generated_, programs_, programEnds_,
                    promptsOpened_, jumps_, verdicts_, answerChanges_, inPrompt_);
        // A long run that never got somewhere tells nothing of it: the events miss their targets.
        if (generated_ >= 20000) {
            std::string missed;
            for (auto [count, what] :
                 {std::pair{promptsOpened_, "opened the prompt"},
                  std::pair{jumps_, "made \"Да\" jump"}, std::pair{verdicts_, "showed a verdict"},
                  std::pair{answerChanges_, "changed the answer"},
                  std::pair{programEnds_, "ended the program"}}) {
                if (count == 0)
                    missed += std::string(missed.empty() ? "" : ", ") + what;
            }
            if (!missed.empty())
                fail("the run never " + missed + ": its events miss their targets");
        }
    }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            context_.get(), [this] { step(); }, Qt::QueuedConnection);
    }

    void begin()
    {
        ++history.progress;
        // Shown and active, as a user finds it. (QTest::qWaitFor would sleep 10 ms a turn.)
        QWidget* question = widget(Form1);
        const auto up = [question] {
            return question->windowHandle() && question->windowHandle()->isExposed()
                   && QApplication::activeWindow() == question;
        };
        history.waiting = true; // for the watchdog, should it never come
        while (!up())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        history.waiting = false;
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
            fail("an event loop other than the prompt's runs inside an event" + modalState());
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
        QCoreApplication::exit(0);
    }

    std::string modalState() const
    {
        std::string text;
        if (QWidget* modal = QApplication::activeModalWidget())
            text += "; the active modal window: " + std::string(modal->metaObject()->className())
                    + " \"" + modal->windowTitle().toStdString() + "\"";
        text += Form2->Modal() ? "; the prompt is modal" : "; the prompt is not modal";
        return text;
    }

    static QPoint yesPlace() { return {Form2->SpeedButton1->Left(), Form2->SpeedButton1->Top()}; }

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
        const QPoint yes = yesPlace();
        if (yes.x() < 0 || yes.x() > 139 || yes.y() < 0 || yes.y() > 99)
            failed("\"Да\" is at " + pointText(yes) + ", outside 0..139 x 0..99");

        int checked = 0;
        for (int i = 0; i < 5; ++i)
            checked += answer(i)->Checked() ? 1 : 0;
        if (checked != 1)
            failed(std::to_string(checked) + " answers are checked");

        int modalWindows = 0;
        for (const QWidget* window : QApplication::topLevelWidgets())
            modalWindows += window->isVisible() && window->isModal() ? 1 : 0;
        if (modalWindows > 1)
            failed(std::to_string(modalWindows) + " modal windows are shown" + modalState());
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != widget(Form2))
            failed("a window other than the prompt is modal" + modalState());
        // Checked inside the prompt's modal loop (one step deep) the prompt is up, since an event
        // that closes it ends its loop only once it is over; checked in the program's loop, it
        // is down.
        const bool inPrompt = depth_ == 1;
        if (Form2->Modal() != inPrompt)
            failed(std::string(inPrompt ? "the prompt's modal loop runs, yet it is not modal"
                                        : "the prompt is modal with no modal loop running")
                   + modalState());
        if (Form2->Modal() && modal != widget(Form2))
            failed("the prompt is modal, yet Qt has no modal window" + modalState());
        if (Form2->Visible() != inPrompt)
            failed(std::string(inPrompt ? "the prompt is hidden inside its modal loop"
                                        : "the prompt is shown outside its modal loop"));

        const bool mayEnd = event.closesQuestion && !event.promptUp;
        if (vcl::Application->Terminated() && !mayEnd)
            failed(event.promptUp && event.closesQuestion
                       ? "closing the question window under the prompt ended the program"
                       : "the program ended without its question window being closed");
        if (mayEnd && !vcl::Application->Terminated())
            failed("the question window was closed, yet the program goes on");
        if (!vcl::Application->Terminated() && !Form1->Visible())
            failed("the question window is hidden, yet the program goes on");

        if (yes != lastYes_)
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

    static QWindow* handle(const vcl::TForm* form) { return widget(form)->windowHandle(); }

    static bool shown(const QWindow* window) { return window && window->isVisible(); }

    // The window a pointer event at `global` goes to: the one holding the pointer while a
    // button is down (the implicit grab), else the topmost shown window under it, else the one
    // it was last in, which sees it leave.
    QWindow* pointerWindow(QPoint global) const
    {
        if (held_ != Qt::NoButton && shown(grab_))
            return grab_;
        for (QWindow* window : {handle(Form2), handle(Form1)}) {
            if (shown(window) && window->geometry().contains(global))
                return window;
        }
        if (shown(last_))
            return last_;
        return shown(handle(Form1)) ? handle(Form1) : nullptr;
    }

    static std::string describe(QWindow* window, QPoint global)
    {
        const vcl::TForm* form = window == handle(Form1) ? static_cast<vcl::TForm*>(Form1)
                                                         : static_cast<vcl::TForm*>(Form2);
        QWidget* shownForm = widget(form);
        const QPoint local = shownForm->mapFromGlobal(global);
        std::string text = pointText(global) + " on " + form->Name();
        if (!shownForm->rect().contains(local))
            return text + " (outside it)";
        if (QWidget* child = shownForm->childAt(local))
            if (const vcl::TControl* control = vcl::qt::control(child))
                text += "." + control->Name();
        return text;
    }

    // A point to aim at: mostly on the controls that do something, often anywhere on or near
    // a window, sometimes anywhere at all, off the screen too.
    QPoint aim()
    {
        const bool prompt = Form2->Visible();
        const int kind = rng_.weighted({60, 25, 15});
        if (kind == 0) {
            const vcl::TControl* target = nullptr;
            if (prompt) {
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
            const QWidget* shownTarget = widget(target);
            // Inside it, or on its very edge.
            const int w = std::max(1, shownTarget->width());
            const int h = std::max(1, shownTarget->height());
            QPoint at(rng_.below(w), rng_.below(h));
            if (rng_.percent(10))
                at = QPoint(rng_.percent(50) ? 0 : w - 1, rng_.below(h));
            return shownTarget->mapToGlobal(at);
        }
        if (kind == 1) {
            const vcl::TForm* form = prompt && rng_.percent(70) ? static_cast<vcl::TForm*>(Form2)
                                                                : static_cast<vcl::TForm*>(Form1);
            const QRect area = handle(form) ? handle(form)->geometry().adjusted(-20, -20, 20, 20)
                                            : widget(form)->geometry();
            return {rng_.between(area.left(), area.right()),
                    rng_.between(area.top(), area.bottom())};
        }
        return {rng_.between(-200, 1000), rng_.between(-200, 800)};
    }

    // ---- Sending ----

    // `soon` sends it right after the one before, as the second click of a double click.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint global,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool soon = false)
    {
        if (vcl::Application->Terminated())
            return;
        QWindow* window = pointerWindow(global);
        if (!window)
            return;
        if (type == QEvent::MouseButtonPress) {
            if (held_ == Qt::NoButton)
                grab_ = window;
            held_ |= button;
        } else if (type == QEvent::MouseButtonRelease) {
            held_ &= ~Qt::MouseButtons(button);
            if (held_ == Qt::NoButton)
                grab_ = nullptr;
        }
        // Mostly far apart in time, now and then close enough for a double click.
        timestamp_ += soon || rng_.percent(10) ? rng_.between(20, 100) : rng_.between(500, 1500);
        pointer_ = global;
        last_ = window;
        qt_handleMouseEvent(window, window->mapFromGlobal(QPointF(global)), QPointF(global), held_,
                            button, type, modifiers, timestamp_);
    }

    void moveTo(QPoint global) { mouse(QEvent::MouseMove, Qt::NoButton, global); }

    static std::string buttonName(Qt::MouseButton button)
    {
        return button == Qt::LeftButton ? "left" : button == Qt::RightButton ? "right" : "middle";
    }

    Qt::MouseButton someButton()
    {
        switch (rng_.weighted({80, 15, 5})) {
        case 0:
            return Qt::LeftButton;
        case 1:
            return Qt::RightButton;
        default:
            return Qt::MiddleButton;
        }
    }

    Qt::KeyboardModifiers someModifiers()
    {
        switch (rng_.weighted({90, 5, 3, 2})) {
        case 0:
            return Qt::NoModifier;
        case 1:
            return Qt::ShiftModifier;
        case 2:
            return Qt::ControlModifier;
        default:
            return Qt::AltModifier;
        }
    }

    void key(QWindow* window, QEvent::Type type, int code, Qt::KeyboardModifiers modifiers,
             const QString& text = {}, bool repeat = false)
    {
        if (!vcl::Application->Terminated() && shown(window))
            qt_handleKeyEvent(window, type, code, modifiers, text, repeat);
    }

    // The window that keys go to: the focus window, or mostly the question window without one.
    QWindow* keyWindow()
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (!shown(window) || rng_.percent(15))
            window = shown(handle(Form2)) && rng_.percent(50) ? handle(Form2) : handle(Form1);
        return window;
    }

    // A key pressed and released with its modifiers, which go down first and up last, as a
    // keyboard sends them.
    void keyClick(QWindow* window, int code, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        Qt::KeyboardModifiers down;
        for (auto [modifier, modifierKey] : {std::pair{Qt::ShiftModifier, Qt::Key_Shift},
                                             std::pair{Qt::ControlModifier, Qt::Key_Control},
                                             std::pair{Qt::AltModifier, Qt::Key_Alt}}) {
            if (modifiers & modifier) {
                down |= modifier;
                key(window, QEvent::KeyPress, modifierKey, down);
            }
        }
        key(window, QEvent::KeyPress, code, modifiers, text);
        // Now and then held long enough to repeat.
        if (rng_.percent(8)) {
            for (int i = rng_.between(1, 3); i > 0; --i)
                key(window, QEvent::KeyPress, code, modifiers, text, true);
        }
        key(window, QEvent::KeyRelease, code, modifiers, text);
        for (auto [modifier, modifierKey] : {std::pair{Qt::AltModifier, Qt::Key_Alt},
                                             std::pair{Qt::ControlModifier, Qt::Key_Control},
                                             std::pair{Qt::ShiftModifier, Qt::Key_Shift}}) {
            if (modifiers & modifier) {
                down &= ~modifier;
                key(window, QEvent::KeyRelease, modifierKey, down);
            }
        }
    }

    std::string windowName(QWindow* window) const
    {
        if (window == handle(Form1))
            return Form1->Name();
        if (window == handle(Form2))
            return Form2->Name();
        return "no window";
    }

    // Sends one random event; returns what it was.
    Event send(long number)
    {
        Event event;
        event.number = number;
        event.promptUp = Form2->Modal();
        const int kind = rng_.weighted({30, 6, 4, 8, 18, 6, 2, 4, 16, 3, 2});
        const auto begin = [&](const std::string& text) {
            event.text = std::string(event.promptUp ? "[prompt] " : "") + text;
            history.begin(number, event.text);
            if (trace_)
                std::fprintf(stderr, "%ld: %s\n", number, event.text.c_str());
        };
        switch (kind) {
        case 0: { // a move
            const QPoint to = aim();
            begin("move to " + describe(pointerWindow(to), to));
            moveTo(to);
            break;
        }
        case 1: { // a press, after a move there
            const QPoint at = aim();
            const Qt::MouseButton button = someButton();
            begin("press " + buttonName(button) + " at " + describe(pointerWindow(at), at));
            moveTo(at);
            mouse(QEvent::MouseButtonPress, button, at, someModifiers());
            break;
        }
        case 2: { // a press where the pointer is, as on "Да" when it lands under it
            const Qt::MouseButton button = someButton();
            begin("press " + buttonName(button) + " where the pointer is, "
                  + describe(pointerWindow(pointer_), pointer_));
            mouse(QEvent::MouseButtonPress, button, pointer_, someModifiers());
            break;
        }
        case 3: { // a release of a button held, here or after a move
            if (held_ == Qt::NoButton) {
                const QPoint to = aim();
                begin("move to " + describe(pointerWindow(to), to));
                moveTo(to);
                break;
            }
            Qt::MouseButton button = Qt::LeftButton;
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                if (held_ & b) {
                    button = b;
                    break;
                }
            }
            const QPoint at = rng_.percent(50) ? pointer_ : aim();
            begin("release " + buttonName(button) + " at " + describe(pointerWindow(at), at));
            moveTo(at);
            mouse(QEvent::MouseButtonRelease, button, at);
            break;
        }
        case 4: { // a click
            const QPoint at = aim();
            const Qt::MouseButton button = rng_.percent(90) ? Qt::LeftButton : someButton();
            begin("click " + buttonName(button) + " at " + describe(pointerWindow(at), at));
            moveTo(at);
            mouse(QEvent::MouseButtonPress, button, at);
            mouse(QEvent::MouseButtonRelease, button, at);
            break;
        }
        case 5: { // a drag: press, a few moves, release
            const QPoint from = aim();
            const int moves = rng_.between(1, 6);
            begin("drag from " + describe(pointerWindow(from), from) + ", " + std::to_string(moves)
                  + " moves");
            moveTo(from);
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
            QPoint to = from;
            for (int i = 0; i < moves; ++i) {
                to = aim();
                moveTo(to);
            }
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
            break;
        }
        case 6: { // a double click
            const QPoint at = aim();
            begin("double click at " + describe(pointerWindow(at), at));
            moveTo(at);
            for (int i = 0; i < 2; ++i) {
                mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::NoModifier, i > 0);
                mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoModifier, true);
            }
            break;
        }
        case 7: { // a wheel turn, where the pointer is or after a move
            const QPoint at = rng_.percent(50) ? pointer_ : aim();
            const QPoint delta = rng_.percent(80) ? QPoint(0, rng_.percent(50) ? 120 : -120)
                                                  : QPoint(rng_.percent(50) ? 120 : -120, 0);
            begin("wheel " + pointText(delta) + " at " + describe(pointerWindow(at), at));
            moveTo(at);
            if (QWindow* window = pointerWindow(at); window && !vcl::Application->Terminated()) {
                QWheelEvent wheel(window->mapFromGlobal(QPointF(at)), QPointF(at), QPoint(), delta,
                                  held_, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(window, &wheel);
            }
            break;
        }
        case 8: // a key, mostly to the window that has the focus
            sendKey(keyWindow(), event, begin);
            break;
        case 9: { // a key held down over other events: pressed, repeating, or let go
            QWindow* window = keyWindow();
            if (keyDown_ && rng_.percent(50)) {
                begin("let go of the held " + keyDown_->name + " in " + windowName(window));
                key(window, QEvent::KeyRelease, keyDown_->code, Qt::NoModifier, keyDown_->text);
                keyDown_.reset();
            } else if (keyDown_) {
                begin("the held " + keyDown_->name + " repeats in " + windowName(window));
                key(window, QEvent::KeyPress, keyDown_->code, Qt::NoModifier, keyDown_->text, true);
            } else {
                static const HeldKey holdable[] = {
                    {Qt::Key_Space, " ", "Space"},  {Qt::Key_Return, "\r", "Enter"},
                    {Qt::Key_Tab, "\t", "Tab"},     {Qt::Key_Down, "", "Down"},
                    {Qt::Key_Up, "", "Up"},         {Qt::Key_Escape, "\x1b", "Esc"},
                    {Qt::Key_X, "x", "letter 'x'"},
                };
                keyDown_ = holdable[rng_.below(7)];
                begin("press and hold " + keyDown_->name + " in " + windowName(window));
                key(window, QEvent::KeyPress, keyDown_->code, Qt::NoModifier, keyDown_->text);
            }
            break;
        }
        default: { // a close request, as the window manager or the program makes it
            const bool question = event.promptUp ? rng_.percent(60) : rng_.percent(5);
            const vcl::TForm* form =
                question ? static_cast<vcl::TForm*>(Form1) : static_cast<vcl::TForm*>(Form2);
            QWindow* window = handle(form);
            const bool ofWindow = window && rng_.percent(50);
            begin(std::string(ofWindow ? "QWindow::close" : "QWidget::close") + " on "
                  + form->Name());
            event.closesQuestion = question;
            if (ofWindow)
                window->close();
            else
                widget(form)->close();
            break;
        }
        }
        return event;
    }

    template <class Begin>
    void sendKey(QWindow* window, Event& event, const Begin& begin)
    {
        struct Key {
            int code;
            Qt::KeyboardModifiers modifiers;
            const char* text;
            const char* name;
            int weight;
        };
        static const Key keys[] = {
            {Qt::Key_Tab, Qt::NoModifier, "\t", "Tab", 14},
            {Qt::Key_Backtab, Qt::ShiftModifier, "", "Shift+Tab", 8},
            {Qt::Key_Up, Qt::NoModifier, "", "Up", 5},
            {Qt::Key_Down, Qt::NoModifier, "", "Down", 5},
            {Qt::Key_Left, Qt::NoModifier, "", "Left", 5},
            {Qt::Key_Right, Qt::NoModifier, "", "Right", 5},
            {Qt::Key_Space, Qt::NoModifier, " ", "Space", 14},
            {Qt::Key_Return, Qt::NoModifier, "\r", "Enter", 8},
            {Qt::Key_Enter, Qt::KeypadModifier, "\r", "keypad Enter", 2},
            {Qt::Key_Escape, Qt::NoModifier, "\x1b", "Esc", 5},
            {Qt::Key_F4, Qt::AltModifier, "", "Alt+F4", 5},
            {Qt::Key_A, Qt::NoModifier, "a", "a letter", 10},
            {Qt::Key_A, Qt::AltModifier, "", "Alt+a letter", 2},
            {Qt::Key_Menu, Qt::NoModifier, "", "Menu", 1},
            {Qt::Key_F10, Qt::NoModifier, "", "F10", 1},
        };
        int total = 0;
        for (const Key& k : keys)
            total += k.weight;
        const Key* chosen = nullptr;
        for (;;) {
            int roll = rng_.below(total);
            for (const Key& k : keys) {
                if (roll < k.weight) {
                    chosen = &k;
                    break;
                }
                roll -= k.weight;
            }
            // Alt+F4 on the question window ends the program: now and then only.
            if (!(chosen->code == Qt::Key_F4 && window == handle(Form1) && !event.promptUp
                  && !rng_.percent(15)))
                break;
        }
        int code = chosen->code;
        QString text = QString::fromLatin1(chosen->text);
        if (code == Qt::Key_A) {
            const int letter = rng_.below(26);
            code += letter;
            if (!text.isEmpty())
                text = QChar(u'a' + letter);
        }
        begin(chosen->name + std::string(" to ") + windowName(window)
              + (code != chosen->code ? std::string(" '") + char('a' + code - Qt::Key_A) + "'"
                                      : std::string()));
        event.closesQuestion = chosen->code == Qt::Key_F4 && window == handle(Form1);
        keyClick(window, code, chosen->modifiers, text);
    }

    const std::uint64_t seed_;
    const long events_;
    const bool trace_;
    Rng rng_;
    std::unique_ptr<QObject> context_; // the program's queued events are its
    long generated_ = 0;
    int depth_ = 0; // steps under way, one in another when the prompt's loop runs

    // The pointer as the window system knows it.
    QPoint pointer_;
    Qt::MouseButtons held_ = Qt::NoButton;
    QPointer<QWindow> grab_;
    QPointer<QWindow> last_;
    int timestamp_ = 0;
    // A key held down over other events.
    struct HeldKey {
        int code;
        QString text;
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
    QPoint lastYes_;
    int lastAnswer_ = 0;
};

constexpr const char* usageLine = "usage: random_run [--seed S] [--events N] [--trace]\n";

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr, "random_run: %s\n%s", problem, usageLine);
    std::exit(2);
}

bool number(const char* text, unsigned long long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && text[0] != '-';
}

} // namespace

int main(int argc, char* argv[])
{
    unsigned long long seed = defaultSeed;
    unsigned long long events = defaultEvents;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--seed") {
            if (!number(i + 1 < argc ? argv[++i] : nullptr, seed))
                usage("--seed takes a whole number");
        } else if (option == "--events") {
            if (!number(i + 1 < argc ? argv[++i] : nullptr, events) || events > 1000000000)
                usage("--events takes a whole number up to 1000000000");
        } else if (option == "--trace")
            trace = true;
        else if (option == "--help") {
            std::fputs(usageLine, stdout);
            return EXIT_SUCCESS;
        } else
            usage(("unknown argument " + option).c_str());
    }
    history.seed = seed;
    catchCrashes();
    Watchdog watchdog;

    RandomRun run(seed, static_cast<long>(events), trace);
    // The program reads no arguments of its own.
    int programArgc = 1;
    char* programArgv[] = {argv[0], nullptr};
    while (run.generated() < static_cast<long>(events)) {
        vcl::TApplication application(programArgc, programArgv);
        try {
            startProgram();
        } catch (const std::exception& e) {
            fail(std::string("start-up failed: ") + e.what());
        }
        run.programStarted();
        application.Run();
        run.programReturned();
    }
    run.report();
    return EXIT_SUCCESS;
}
