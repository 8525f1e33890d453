// The application's side of the web port: the page, the event loop and the message box.

#include "Peers.h"
#include "Embedded.h"
#include "Page.h"

#include "Application.h"
#include "Button.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <map>
#include <string_view>

namespace vcl::web {

namespace {

// Calls posted to run later, keyed by the id that post gives them; the page sends that id back as
// an Event::Call, and dispatch runs the call and removes it.
std::map<int, std::function<void()>>& calls()
{
    static std::map<int, std::function<void()>> queued;
    return queued;
}

// The views point into the name and bytes that registerResource was given, so both must stay alive
// for as long as resources are looked up.
std::map<std::string_view, std::string_view>& resources()
{
    static std::map<std::string_view, std::string_view> byName;
    return byName;
}

// Each of the page's flag bits is tested as the TShiftStateFlag value itself, so the page must use
// the same bit values; any bit outside these six is dropped.
TShiftState shiftState(int flags)
{
    TShiftState state;
    for (const TShiftStateFlag flag : {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle}) {
        if (flags & flag)
            state |= flag;
    }
    return state;
}

// The next or previous radio button of the group in tab order, round the ends; the arrows
// check it.
void moveInGroup(TRadioButton& from, bool forward)
{
    // The starting button is always kept, even if it is hidden or disabled, so that its place in
    // the tab order can be found.
    std::vector<TRadioButton*> group;
    for (TWinControl* control : from.Parent()->TabOrderedControls()) {
        auto* radio = dynamic_cast<TRadioButton*>(control);
        if (radio && (radio == &from || (radio->Visible() && radio->Enabled())))
            group.push_back(radio);
    }
    const auto at = std::find(group.begin(), group.end(), &from);
    if (group.size() < 2 || at == group.end())
        return;
    const std::size_t i = static_cast<std::size_t>(at - group.begin());
    // Stepping back adds size - 1 instead of subtracting 1, so the unsigned index cannot wrap
    // below zero: with 3 buttons, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 %
    // 3 = 0.
    TRadioButton* next = group[(i + (forward ? 1 : group.size() - 1)) % group.size()];
    vk_focus(elementOf(next));
    port::checked(*next);
}

class Platform : public port::Platform {
public:
    // Loops can nest, as showMessage shows: each loop dispatches every event that arrives, whoever
    // it is for, and checks its own condition after each one.
    bool runUntil(const std::function<bool()>& done) override
    {
        while (!quitting_ && !done()) {
            PageEvent event{};
            // vk_next fills the event's fields as ints and returns nonzero only when an event was
            // waiting; otherwise the loop blocks in vk_wait.
            if (vk_next(reinterpret_cast<int*>(&event)))
                dispatch(event);
            else
                vk_wait();
        }
        // False means the loop stopped because of quit, not because its condition was met.
        return !quitting_;
    }

    // Every event goes through the innermost loop, which looks at its condition after each.
    void wake() override {}

    // Every running loop, nested ones included, stops after the event it is handling.
    void quit() override { quitting_ = true; }

    // Null when the page has no active form or its element does not map to a form.
    TForm* activeForm() const override { return dynamic_cast<TForm*>(control(vk_active_form())); }

    void showMessage(const String& title, const String& message) override
    {
        vk_message(title.data(), static_cast<int>(title.size()), message.data(),
                   static_cast<int>(message.size()));
        // The flag is cleared before the loop runs; the answer only arrives through vk_next, so it
        // cannot be missed. A quit ends the wait before any answer comes.
        answered_ = false;
        runUntil([this] { return answered_; });
    }

    void setTitle(const String& title, bool) override
    {
        vk_set_title(title.data(), static_cast<int>(title.size()));
    }

private:
    // Answered, Call and Area events are not about a control, so they are handled before the id is
    // looked up.
    void dispatch(const PageEvent& event)
    {
        if (event.type == Event::Answered) {
            answered_ = true;
            return;
        }
        if (event.type == Event::Call) {
            const auto found = calls().find(event.x);
            if (found == calls().end())
                return;
            // The call is moved out and erased before it runs, so a call that posts more calls or
            // dispatches events itself cannot touch this entry; an id already run or never posted
            // is ignored.
            const std::function<void()> call = std::move(found->second);
            calls().erase(found);
            fire(call);
            return;
        }
        if (event.type == Event::Area) {
            port::areaChanged();
            return;
        }
        // An event for a control that has gone since finds nothing.
        TControl* target = control(event.id);
        if (!target)
            return;
        switch (event.type) {
        case Event::Click:
            if (auto* button = dynamic_cast<TButton*>(target))
                fire(button->OnClick, button);
            else if (auto* speed = dynamic_cast<TSpeedButton*>(target))
                fire(speed->OnClick, speed);
            break;
        case Event::Checked:
            if (auto* radio = dynamic_cast<TRadioButton*>(target))
                port::checked(*radio);
            break;
        case Event::Move:
            if (auto* speed = dynamic_cast<TSpeedButton*>(target))
                fire(speed->OnMouseMove, speed, shiftState(event.flags), event.x, event.y);
            break;
        case Event::Close:
            if (auto* form = dynamic_cast<TForm*>(target))
                port::closeRequested(*form);
            break;
        case Event::Moved:
            if (auto* form = dynamic_cast<TForm*>(target))
                port::moved(*form, event.x, event.y);
            break;
        case Event::Arrow:
            if (auto* radio = dynamic_cast<TRadioButton*>(target))
                moveInGroup(*radio, event.x != 0);
            break;
        // These cases return above; they are listed so that the switch names every kind.
        case Event::Answered:
        case Event::Call:
        case Event::Area:
            break;
        }
    }

    bool quitting_ = false;
    bool answered_ = false;
};

} // namespace

// Ids count up from 1, one for each post, so no two queued calls share an id.
void post(std::function<void()> call)
{
    static int last = 0;
    calls().emplace(++last, std::move(call));
    vk_post_call(last);
}

int element(const TControl* control)
{
    return elementOf(control);
}

bool registerResource(const char* name, const unsigned char* bytes, std::size_t size)
{
    // Registering a name again replaces the earlier bytes; the result is always true.
    resources()[name] = std::string_view(reinterpret_cast<const char*>(bytes), size);
    return true;
}

} // namespace vcl::web

namespace vcl::port {

// The command line's own convention, as on Linux (the page gives the program no arguments).
const CommandLine& commandLine()
{
    static const CommandLine convention;
    return convention;
}

// The page takes no options of its own.
const std::vector<Option>& platformOptions()
{
    static const std::vector<Option> none;
    return none;
}

std::unique_ptr<Platform> start(int& argc, char** argv, const TVersionInfo&, bool)
{
    // Throws when there is no page to show windows in; the arguments are only checked once a page
    // is known to exist.
    if (!vk_has_page())
        throw EStartupError("no page to show the windows in (run it in a browser)");
    checkArguments(argc, argv);
    return std::make_unique<web::Platform>();
}

std::optional<String> resource(const String& name)
{
    const auto& all = web::resources();
    const auto found = all.find(name);
    if (found == all.end())
        return std::nullopt;
    // The found bytes are copied into a new String.
    return String(found->second);
}

bool hasFace(const String& face)
{
    return vk_has_face(face.data(), static_cast<int>(face.size())) != 0;
}

} // namespace vcl::port
