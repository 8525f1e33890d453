// The suite's driver on the web port, in headless Chromium under its runner
// (tests/web/conformance.mjs). The input is the browser's own: the driver asks the runner,
// through the function it gives the page (window.vkInput), to move and press the mouse, tap
// the touch screen or press a key with the browser's input (CDP), at page points worked out
// here from the elements, and runs the port's loop until the answer comes. The browser hands
// the input to the page's listeners before it answers, and each listener resumes the loop
// (vcl.js), so the loop has taken what the input brought by then. What the screen shows is
// read from the elements that show the controls (vcl::web::element, vcl.js's VK.els); ink from
// the runner's screenshot of the area.
//
// The browser keeps Alt+F4 for itself (it closes the browser's window), so the page never has
// it: hasKey says so.

#include "Driver.h"

#include "Page.h"
#include "Peers.h"

#include <doctest/doctest.h>

#include <emscripten.h>

#include <string>

// clang-format off

// The driver's side of the page, Module.vkDriver:
// - ask(request) hands a request to the runner and returns its ticket; the answer, kept by
//   ticket, resumes the waiting loop (VK.pump).
// - The steps of inLoop are held back from the driver's own loops: while the loop that takes
//   the next event is the driver's (`turn`, set by its condition just before it looks), the
//   queue shows it everything but them, so they wait for the next loop of the program's own.
EM_JS(void, vkd_install, (), {
    var d = Module.vkDriver = {
        tickets: 0,
        answers: {},
        steps: new Set(),
        turn: false,
        ask: function (request) {
            var ticket = ++d.tickets;
            var settle = function (answer) {
                d.answers[ticket] = answer;
                VK.pump();
            };
            if (typeof window.vkInput !== 'function') {
                settle({ error: 'no runner gives the input: run the suite with ' +
                    'tests/web/conformance.mjs' });
            } else {
                window.vkInput(request).then(function (value) { settle({ value: value }); },
                    function (e) { settle({ error: String(e && e.message || e) }); });
            }
            return ticket;
        },
        isStep: function (event) { return event[0] === VK.CALL && d.steps.has(event[2]); },
        // The rectangle of an element on the page.
        rect: function (el) { return el.getBoundingClientRect(); },
    };
    var next = VK.next;
    VK.next = function (out) {
        var held = [];
        if (d.turn) {
            held = VK.queue.filter(d.isStep);
            VK.queue = VK.queue.filter(function (event) { return !d.isStep(event); });
        }
        var event = VK.queue[0];
        var taken = next(out);
        VK.queue = held.concat(VK.queue);
        if (taken) {
            d.turn = false;
            if (d.isStep(event)) d.steps.delete(event[2]);
        }
        return taken;
    };
});

// The last call queued (vcl::web::post) is a step of inLoop.
EM_JS(void, vkd_hold_last, (), {
    var queue = VK.queue;
    Module.vkDriver.steps.add(queue[queue.length - 1][2]);
});

// The pointer's `op` at a point of the form's client area.
EM_JS(int, vkd_pointer, (const char* op, int form, int x, int y), {
    var client = Module.vkDriver.rect(VK.els[form].vkClient);
    return Module.vkDriver.ask({ op: UTF8ToString(op), x: client.left + x, y: client.top + y });
});

// A click at the middle of the element `selector` finds in the element of `id` (0 for the
// document).
EM_JS(int, vkd_click, (int id, const char* selector), {
    var el = (id ? VK.els[id] : document).querySelector(UTF8ToString(selector));
    if (!el) return 0;
    var r = Module.vkDriver.rect(el);
    return Module.vkDriver.ask({ op: 'click', x: r.left + r.width / 2, y: r.top + r.height / 2 });
});

EM_JS(int, vkd_key, (const char* key), {
    return Module.vkDriver.ask({ op: 'key', key: UTF8ToString(key) });
});

EM_JS(int, vkd_frame, (), { return Module.vkDriver.ask({ op: 'frame' }); });

// Whether the runner shows anything but the face the control lies on (its parent's) in the
// area of the control, as much of it as its window shows. 0 when nothing of it shows.
EM_JS(int, vkd_ink, (int id, int left, int top, int width, int height), {
    var d = Module.vkDriver;
    var el = VK.els[id];
    var r = d.rect(el);
    var form = el.closest('dialog.vk-form');
    var client = d.rect(form.vkClient);
    var x0 = Math.max(r.left + left, client.left, 0);
    var y0 = Math.max(r.top + top, client.top, 0);
    var x1 = Math.min(r.left + left + width, client.right, innerWidth);
    var y1 = Math.min(r.top + top + height, client.bottom, innerHeight);
    if (x1 <= x0 || y1 <= y0) return 0;
    var face = getComputedStyle(el.parentElement).backgroundColor.match(/[0-9]+/g).slice(0, 3)
        .map(Number);
    return d.ask({ op: 'ink', x: x0, y: y0, width: x1 - x0, height: y1 - y0, face: face });
});

// 1 while the ticket waits for its answer; the loop that asks is then the driver's.
EM_JS(int, vkd_waiting, (int ticket), {
    var d = Module.vkDriver;
    d.turn = !(ticket in d.answers);
    return d.turn ? 1 : 0;
});

EM_JS(void, vkd_turn_over, (), { Module.vkDriver.turn = false; });

// The answer: 1 or 0 for the runner's yes or no, -1 for its error, whose text goes into
// `error`. The answer is gone after.
EM_JS(int, vkd_answer, (int ticket, char* error, int size), {
    var d = Module.vkDriver;
    var answer = d.answers[ticket] || {};
    delete d.answers[ticket];
    stringToUTF8(answer.error || "", error, size);
    return answer.error ? -1 : answer.value ? 1 : 0;
});

EM_JS(void, vkd_place, (int id, int* out), {
    var d = Module.vkDriver;
    var el = VK.els[id];
    var values;
    if (el.vkForm) {
        var client = d.rect(el.vkClient);
        values = [0, 0, client.width, client.height];
    } else {
        var r = d.rect(el);
        var parent = d.rect(el.parentElement);
        values = [r.left - parent.left, r.top - parent.top, r.width, r.height];
    }
    for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = Math.round(values[i]);
});

// The element of the control with the focus, by id; 0 for none.
EM_JS(int, vkd_focus, (), {
    var el = document.activeElement;
    while (el && !(el.vkId && VK.els[el.vkId] === el)) el = el.parentElement;
    return el ? el.vkId : 0;
});

EM_JS(int, vkd_shown, (int id), { return VK.els[id].open ? 1 : 0; });

EM_JS(int, vkd_active, (int id), { return VK.els[id].contains(document.activeElement) ? 1 : 0; });

// Shown, not inert, and not blocked by another's modal showing, which makes it inert too:
// the browser's hit test passes over an inert element, so the window is among the elements at
// a point of its client area exactly when it takes the pointer there.
EM_JS(int, vkd_takes_input, (int id), {
    var form = VK.els[id];
    if (!form.open || form.closest('[inert]')) return 0;
    var r = Module.vkDriver.rect(form.vkClient);
    var x0 = Math.max(r.left, 0), x1 = Math.min(r.right, innerWidth);
    var y0 = Math.max(r.top, 0), y1 = Math.min(r.bottom, innerHeight);
    if (x1 <= x0 || y1 <= y0) return 0;
    return document.elementsFromPoint((x0 + x1) / 2, (y0 + y1) / 2).indexOf(form) >= 0 ? 1 : 0;
});

// The title and text of the page's message box shown now, as "title\ntext"; -1 for none,
// else the length.
EM_JS(int, vkd_message, (char* out, int size), {
    var box = document.querySelector('dialog.vk-message[open]');
    if (!box) return -1;
    var text = box.querySelector('.vk-caption').textContent + '\n' +
        box.querySelector('.vk-message-text').textContent;
    stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});
// clang-format on

namespace conformance {
namespace {

int id(const vcl::TControl& control)
{
    return vcl::web::element(&control);
}

class WebDriver final : public Driver {
public:
    WebDriver() { vkd_install(); }

    const char* name() const override { return "the web port in Chromium"; }
    // The page's pixels are the layout's.
    double scale() const override { return 1.0; }

    bool onScreen(const vcl::TForm& form) override
    {
        wait(vkd_frame());
        return shown(form) && active(form);
    }

    void move(vcl::TForm& form, Point at) override { pointer("move", form, at); }
    void press(vcl::TForm& form, Point at) override { pointer("press", form, at); }
    void release(vcl::TForm& form, Point at) override { pointer("release", form, at); }

    bool tap(vcl::TForm& form, Point at) override
    {
        pointer("tap", form, at);
        return true;
    }

    void key(Key key) override
    {
        if (const char* name = keyName(key))
            wait(vkd_key(name));
    }

    bool hasKey(Key key) const override { return keyName(key) != nullptr; }

    void closeBox(vcl::TForm& form) override { wait(vkd_click(id(form), ".vk-close")); }

    void inLoop(std::function<void()> step) override
    {
        vcl::web::post(std::move(step));
        vkd_hold_last();
    }

    Rect place(const vcl::TControl& control) override
    {
        int r[4] = {};
        vkd_place(id(control), r);
        return {r[0], r[1], r[2], r[3]};
    }

    vcl::TControl* focus() override { return vcl::web::control(vkd_focus()); }

    bool shown(const vcl::TForm& form) override { return vkd_shown(id(form)) != 0; }
    bool active(const vcl::TForm& form) override { return vkd_active(id(form)) != 0; }
    bool takesInput(const vcl::TForm& form) override { return vkd_takes_input(id(form)) != 0; }

    bool ink(const vcl::TControl& control, Rect area) override
    {
        return wait(vkd_ink(id(control), area.left, area.top, area.width, area.height));
    }

    std::optional<Message> messageBox() override
    {
        std::string text(256, '\0');
        int length = vkd_message(text.data(), static_cast<int>(text.size()));
        if (length >= static_cast<int>(text.size())) {
            text.resize(static_cast<std::size_t>(length) + 1);
            length = vkd_message(text.data(), static_cast<int>(text.size()));
        }
        if (length < 0)
            return std::nullopt;
        text.resize(static_cast<std::size_t>(length));
        const std::size_t split = text.find('\n');
        return Message{text.substr(0, split), text.substr(split + 1)};
    }

    void dismissMessageBox() override { wait(vkd_click(0, "dialog.vk-message[open] button")); }

private:
    // Playwright's names of the keys; none for a key the browser keeps.
    static const char* keyName(Key key)
    {
        switch (key) {
        case Key::Tab:
            return "Tab";
        case Key::ShiftTab:
            return "Shift+Tab";
        case Key::Up:
            return "ArrowUp";
        case Key::Down:
            return "ArrowDown";
        case Key::Left:
            return "ArrowLeft";
        case Key::Right:
            return "ArrowRight";
        case Key::Enter:
            return "Enter";
        case Key::KeypadEnter:
            return "NumpadEnter";
        case Key::Escape:
            return "Escape";
        case Key::Space:
            return "Space";
        case Key::F4:
            return "F4";
        case Key::AltF4:
            return nullptr;
        }
        return nullptr;
    }

    void pointer(const char* op, vcl::TForm& form, Point at)
    {
        wait(vkd_pointer(op, id(form), at.x, at.y));
    }

    // Runs the loop until the runner has answered the ticket (0, nothing asked, has no answer);
    // the runner's yes or no. The loop ends early when the application quits.
    bool wait(int ticket)
    {
        if (ticket == 0)
            return false;
        vcl::Application->platform()->runUntil([ticket] { return vkd_waiting(ticket) == 0; });
        vkd_turn_over();
        char error[1024] = {};
        const int answer = vkd_answer(ticket, error, static_cast<int>(sizeof error));
        if (answer < 0)
            FAIL_CHECK("the runner: " << std::string(error));
        return answer > 0;
    }
};

} // namespace

Driver& driver()
{
    static WebDriver web;
    return web;
}

} // namespace conformance
