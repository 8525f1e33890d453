// The bench's probe: starts a program on the X display in $DISPLAY (one with no window
// manager, so that a top-level window is viewable as soon as it is mapped) and measures it
// from outside.
//
//   probe start IDLE_MS -- PROGRAM [ARG...]
//       The time from the exec to the first top-level window mapped, the time the program
//       ran on a processor until then (its threads' schedstat: what it costs, whatever else
//       the machine does meanwhile), and its peak resident set (VmHWM) once it has idled
//       IDLE_MS more. Prints "map_us=N cpu_us=N peak_rss_kb=N".
//
//   probe moves COUNT WxH BUTTON JUMPS KEYS [COVER] -- PROGRAM [ARG...]
//       Starts the program; if KEYS is not "-", types them (comma-separated: Tab, space,
//       Return) into its first window once that has painted. The window of client size WxH
//       that opens then holds a button at BUTTON (X,Y,W,H in the window) that jumps
//       somewhere in JUMPS (the range of its left and top edges, as X,Y,W,H) at every
//       pointer move over it. The probe moves the pointer onto the button COUNT times, each
//       time once the last jump has been drawn (XDamage), so that no two moves reach the
//       program as one; it follows the button by what is drawn: the box around its old and
//       new places. COVER is a control above the button, where the pointer would miss it;
//       if the button lands right under it, the moves go on in a new run of the program, as
//       they do when what was drawn no longer tells where it went (counted as lost).
//       Prints "moves=N missed=N runs=N lost=N cpu_ticks=N clk_tck=N wall_us=N": a move is
//       missed when nothing was drawn within 100 ms; cpu_ticks is the program's utime+stime
//       (/proc/PID/stat, every thread) over the moves, start-up left out.
//
//   probe idle SETTLE_MS SECONDS OUTFILE -- PROGRAM [ARG...]
//       Once the first window is mapped and SETTLE_MS have passed, counts the program's
//       system calls for SECONDS with `strace -c -f` (every thread), into OUTFILE.
//
// Exits non-zero, with a line on stderr, when the program ends early or a step times out.

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The programs the probe has started and not yet reaped: the measured one and strace.
std::vector<pid_t> children;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "probe: %s\n", message.c_str());
    for (const pid_t pid : children)
        if (pid > 0)
            kill(pid, SIGKILL);
    std::exit(1);
}

std::int64_t nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

pid_t spawn(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        die("cannot run " + command[0] + ": " + std::strerror(error));
    children.push_back(pid);
    return pid;
}

void forget(pid_t pid)
{
    for (pid_t& child : children)
        if (child == pid)
            child = 0;
}

bool alive(pid_t pid)
{
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid)
        forget(pid);
    return ended == 0;
}

// Ends a program the probe started: TERM, then KILL if it lingers.
void stop(pid_t pid)
{
    if (!alive(pid))
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (!alive(pid))
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    forget(pid);
}

// One line of /proc/PID/status, such as VmHWM, in kB.
long statusKb(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// The time the process's threads have run so far, in microseconds (from their schedstat,
// which counts in nanoseconds, not in clock ticks).
long long runUs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            long long run = 0;
            if (in >> run)
                ns += run;
        }
        closedir(dir);
    }
    return ns / 1000;
}

// utime + stime of the whole process, in clock ticks.
long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, in parentheses, may hold blanks: fields count from after it.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        die("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

class Display {
public:
    Display()
    {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c_))
            die("cannot connect to the X display");
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        root_ = it.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* e = xcb_request_check(
                c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask))) {
            std::free(e);
            die("cannot watch the root window");
        }
    }
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return root_; }

    // The next event, or null once TIMEOUT_US have passed without one.
    xcb_generic_event_t* next(std::int64_t timeoutUs)
    {
        const std::int64_t end = nowUs() + timeoutUs;
        for (;;) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(c_))
                return e;
            if (xcb_connection_has_error(c_))
                die("lost the X display");
            const std::int64_t left = end - nowUs();
            if (left <= 0)
                return nullptr;
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&p, 1, int((left + 999) / 1000));
        }
    }

    // A round trip: every request sent so far has been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    void movePointer(int x, int y)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(x),
                            int16_t(y), 0);
        xcb_flush(c_);
    }

    void key(uint32_t keysym)
    {
        const uint8_t code = keycode(keysym);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

    // Where the window's client area is on the screen.
    std::pair<int, int> origin(xcb_window_t window)
    {
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        if (!t)
            die("cannot find the window on the screen");
        const std::pair<int, int> o{t->dst_x, t->dst_y};
        std::free(t);
        return o;
    }

    std::pair<int, int> size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        if (!g)
            return {0, 0};
        const std::pair<int, int> s{g->width, g->height};
        std::free(g);
        return s;
    }

private:
    uint8_t keycode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, first, uint8_t(count)), nullptr);
        if (!map)
            die("cannot read the keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        uint8_t found = 0;
        for (int i = 0; i < count && !found; ++i)
            if (syms[i * per] == keysym)
                found = uint8_t(first + i);
        std::free(map);
        if (!found)
            die("no key gives keysym " + std::to_string(keysym));
        return found;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// Waits for the next top-level window of PID's to be mapped; gives up after TIMEOUT_US or
// when the program ends.
xcb_window_t waitMapped(Display& d, pid_t pid, std::int64_t timeoutUs)
{
    const std::int64_t end = nowUs() + timeoutUs;
    while (nowUs() < end) {
        xcb_generic_event_t* e = d.next(20000);
        if (!e) {
            if (!alive(pid))
                die("the program ended before it showed a window");
            continue;
        }
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        const xcb_window_t window = mapped && !m->override_redirect ? m->window : 0;
        std::free(e);
        if (window)
            return window;
    }
    die("no window was mapped in time");
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Rect&) const = default;
};

Rect unite(const Rect& a, const Rect& b)
{
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// What a program draws into one window, through DAMAGE: each wait takes the box around
// everything drawn since the last.
class Damage {
public:
    Damage(Display& d, xcb_window_t window) : d_(d)
    {
        event_ = extension(&xcb_damage_id, "DAMAGE") + XCB_DAMAGE_NOTIFY;
        extension(&xcb_xfixes_id, "XFIXES");
        std::free(xcb_damage_query_version_reply(
            d.c(),
            xcb_damage_query_version(d.c(), XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        std::free(xcb_xfixes_query_version_reply(
            d.c(),
            xcb_xfixes_query_version(d.c(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        id_ = xcb_generate_id(d.c());
        xcb_damage_create(d.c(), id_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        parts_ = xcb_generate_id(d.c());
        xcb_xfixes_create_region(d.c(), parts_, 0, nullptr);
        d.sync();
    }
    ~Damage()
    {
        xcb_xfixes_destroy_region(d_.c(), parts_);
        xcb_damage_destroy(d_.c(), id_);
    }
    Damage(const Damage&) = delete;
    Damage& operator=(const Damage&) = delete;

    // Waits up to TIMEOUT_US for the window to be drawn on, then for the drawing to end:
    // once the server has carried out everything it had from us, nothing more came within
    // QUIET_US. The box around what was drawn, or nothing.
    std::optional<Rect> wait(std::int64_t timeoutUs, std::int64_t quietUs)
    {
        if (!waitOne(timeoutUs))
            return std::nullopt;
        Rect drawn;
        do {
            xcb_damage_subtract(d_.c(), id_, XCB_NONE, parts_);
            xcb_xfixes_fetch_region_reply_t* region = xcb_xfixes_fetch_region_reply(
                d_.c(), xcb_xfixes_fetch_region(d_.c(), parts_), nullptr);
            if (!region)
                die("cannot read what was drawn");
            const xcb_rectangle_t& e = region->extents;
            drawn = unite(drawn, {e.x, e.y, e.width, e.height});
            std::free(region);
        } while (waitOne(quietUs));
        return drawn;
    }

private:
    uint8_t extension(xcb_extension_t* id, const char* name)
    {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(d_.c(), id);
        if (!ext || !ext->present)
            die(std::string("the X server has no ") + name + " extension");
        return ext->first_event;
    }

    bool waitOne(std::int64_t timeoutUs)
    {
        const std::int64_t end = nowUs() + timeoutUs;
        for (;;) {
            const std::int64_t left = end - nowUs();
            xcb_generic_event_t* e = d_.next(left > 0 ? left : 0);
            if (!e)
                return false;
            const bool damage = (e->response_type & 0x7f) == event_;
            std::free(e);
            if (damage)
                return true;
        }
    }

    Display& d_;
    uint32_t id_ = 0;
    xcb_xfixes_region_t parts_ = 0;
    uint8_t event_ = 0;
};

struct Args {
    std::vector<std::string> before;  // the subcommand's own, after its name
    std::vector<std::string> command; // after --
};

Args split(int argc, char** argv)
{
    Args a;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        a.before.emplace_back(argv[i]);
    for (++i; i < argc; ++i)
        a.command.emplace_back(argv[i]);
    if (a.command.empty())
        die("no program given after --");
    return a;
}

long number(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end)
        die("not a number: " + text);
    return value;
}

int start(const Args& a)
{
    if (a.before.size() != 1)
        die("usage: probe start IDLE_MS -- PROGRAM [ARG...]");
    const long idleMs = number(a.before[0]);
    Display d;
    const std::int64_t t0 = nowUs();
    const pid_t pid = spawn(a.command);
    waitMapped(d, pid, 30000000);
    const std::int64_t mapped = nowUs() - t0;
    const long long cpu = runUs(pid);
    // Idle, and let the X events go by.
    const std::int64_t end = nowUs() + idleMs * 1000;
    while (nowUs() < end)
        std::free(d.next(end - nowUs()));
    if (!alive(pid))
        die("the program ended while idle");
    const long peak = statusKb(pid, "VmHWM");
    stop(pid);
    std::printf("map_us=%lld cpu_us=%lld peak_rss_kb=%ld\n", static_cast<long long>(mapped), cpu,
                peak);
    return 0;
}

uint32_t keysym(const std::string& name)
{
    if (name == "Tab")
        return 0xff09;
    if (name == "Return")
        return 0xff0d;
    if (name == "space")
        return 0x20;
    die("unknown key " + name);
}

Rect rect(const std::string& text)
{
    Rect r;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0
        || r.h <= 0)
        die("not a box X,Y,W,H: " + text);
    return r;
}

// The point of BUTTON nearest its middle that is not in COVER and not AT: where the pointer
// goes next to be over the button again.
std::optional<std::pair<int, int>> aim(const Rect& button, const Rect& cover,
                                       std::pair<int, int> at)
{
    const int mx = button.x + button.w / 2, my = button.y + button.h / 2;
    std::optional<std::pair<int, int>> best;
    long bestDistance = 0;
    for (int y = button.y; y < button.y + button.h; ++y)
        for (int x = button.x; x < button.x + button.w; ++x) {
            if (cover.contains(x, y) || std::pair{x, y} == at)
                continue;
            const long distance = long(x - mx) * (x - mx) + long(y - my) * (y - my);
            if (!best || distance < bestDistance) {
                best = std::pair{x, y};
                bestDistance = distance;
            }
        }
    return best;
}

// Where the button went, if what was drawn is the box around its old and its new place
// and nothing else. A jump draws both in one go, but the server may pass them on in two
// parts; the old place alone looks like no jump, and is not taken for one.
std::optional<Rect> landed(const Rect& old, const Rect& drawn)
{
    Rect now{drawn.x < old.x ? drawn.x : drawn.x + drawn.w - old.w,
             drawn.y < old.y ? drawn.y : drawn.y + drawn.h - old.h, old.w, old.h};
    if (now == old || unite(old, now) != drawn)
        return std::nullopt;
    return now;
}

// One program, started and brought to the point where its button waits under the pointer.
struct Session {
    pid_t pid = 0;
    xcb_window_t window = 0;
};

Session open(Display& d, const std::vector<std::string>& command, const std::string& keys,
             const std::string& size)
{
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2)
        die("not a size: " + size);
    Session s;
    s.pid = spawn(command);
    s.window = waitMapped(d, s.pid, 30000000);
    if (keys != "-") {
        {
            Damage painted(d, s.window);
            if (!painted.wait(10000000, 200000))
                die("the first window was never painted");
        }
        xcb_set_input_focus(d.c(), XCB_INPUT_FOCUS_POINTER_ROOT, s.window, XCB_CURRENT_TIME);
        std::stringstream list(keys);
        for (std::string name; std::getline(list, name, ',');)
            d.key(keysym(name));
        s.window = waitMapped(d, s.pid, 10000000);
    }
    if (d.size(s.window) != std::pair{w, h})
        die("the window mapped is not " + size);
    return s;
}

int moves(const Args& a)
{
    if (a.before.size() != 5 && a.before.size() != 6)
        die("usage: probe moves COUNT WxH BUTTON JUMPS KEYS [COVER] -- PROGRAM [ARG...]");
    const long count = number(a.before[0]);
    const Rect start = rect(a.before[2]);
    const Rect jumps = rect(a.before[3]);
    const std::string keys = a.before[4];
    const Rect cover = a.before.size() == 6 ? rect(a.before[5]) : Rect{};

    Display d;
    long done = 0, missed = 0, runs = 0, lost = 0;
    long long ticks = 0;
    std::int64_t wall = 0;
    while (done < count) {
        // A button that lands right under COVER cannot be reached any more: the moves go
        // on in a new run of the program.
        const Session s = open(d, a.command, keys, a.before[1]);
        ++runs;
        Damage damage(d, s.window);
        if (!damage.wait(10000000, 200000))
            die("the window was never painted");
        const std::pair<int, int> origin = d.origin(s.window);
        Rect button = start;
        std::pair<int, int> at{-1, -1};
        const long long before = cpuTicks(s.pid);
        const std::int64_t t0 = nowUs();
        while (done < count) {
            const std::optional<std::pair<int, int>> next = aim(button, cover, at);
            if (!next)
                break;
            at = *next;
            d.movePointer(origin.first + at.first, origin.second + at.second);
            ++done;
            std::optional<Rect> drawn = damage.wait(100000, 0);
            if (!drawn) {
                ++missed; // it jumped to where it was, or the move went by unseen
                continue;
            }
            std::optional<Rect> now = landed(button, *drawn);
            while (!now) {
                const std::optional<Rect> more = damage.wait(100000, 0);
                if (!more)
                    break;
                drawn = unite(*drawn, *more);
                now = landed(button, *drawn);
            }
            if (!now) {
                // Something else was drawn with the jump (rarely, a late part of an earlier
                // one), and the box no longer tells where the button went: the moves go on
                // in a new run.
                ++lost;
                break;
            }
            if (!jumps.contains(now->x, now->y))
                die("the button jumped out of its range, to " + std::to_string(now->x) + ","
                    + std::to_string(now->y));
            button = *now;
        }
        wall += nowUs() - t0;
        ticks += cpuTicks(s.pid) - before;
        if (!alive(s.pid))
            die("the program ended during the moves");
        stop(s.pid);
    }
    std::printf("moves=%ld missed=%ld runs=%ld lost=%ld cpu_ticks=%lld clk_tck=%ld wall_us=%lld\n",
                done, missed, runs, lost, ticks, sysconf(_SC_CLK_TCK),
                static_cast<long long>(wall));
    return 0;
}

int idle(const Args& a)
{
    if (a.before.size() != 3)
        die("usage: probe idle SETTLE_MS SECONDS OUTFILE -- PROGRAM [ARG...]");
    const long settleMs = number(a.before[0]), seconds = number(a.before[1]);
    Display d;
    const pid_t pid = spawn(a.command);
    waitMapped(d, pid, 30000000);
    const std::int64_t end = nowUs() + settleMs * 1000;
    while (nowUs() < end)
        std::free(d.next(end - nowUs()));
    const pid_t tracer =
        spawn({"strace", "-c", "-f", "-qq", "-o", a.before[2], "-p", std::to_string(pid)});
    sleep(unsigned(seconds));
    if (!alive(tracer))
        die("strace ended early: it could not trace the program");
    // strace writes its table and then ends by the signal it was sent.
    kill(tracer, SIGINT);
    int status = 0;
    waitpid(tracer, &status, 0);
    forget(tracer);
    if (!alive(pid))
        die("the program ended while idle");
    stop(pid);
    const bool clean = WIFSIGNALED(status)
                           ? WTERMSIG(status) == SIGINT
                           : WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGINT;
    if (!clean)
        die("strace failed (status " + std::to_string(status) + ")");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        die("usage: probe start|moves|idle ... -- PROGRAM [ARG...]");
    const std::string what = argv[1];
    const Args a = split(argc, argv);
    if (what == "start")
        return start(a);
    if (what == "moves")
        return moves(a);
    if (what == "idle")
        return idle(a);
    die("unknown measure " + what);
}
