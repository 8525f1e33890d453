// What a Windows screen reader gets of the forms, through MSAA: a form's and a panel's client
// area answer WM_GETOBJECT with an IAccessible of the port's own. The system's standard object
// for the window does what the system does well (the window's name, role, state, place,
// focus and parent); the port adds the controls the window draws itself, which the system
// cannot see: each speed button a push button, each label static text, as simple elements
// (child ids) of the object. The system's own controls keep their system objects.
//
// The object outlives nothing it names: it reaches its window's controls through the port's
// holder of the window, which lets it go when the window goes, and a drawn control through its
// id, looked up at each call. Once either is gone, it answers CO_E_OBJNOTCONNECTED.
//
// A form shown modally is a dialog, as the system's are. A control that another window covers
// wholly (the quiz under the verdict's panel) is off screen: still there, and still reached
// with Tab, but not seen. The system's buttons answer WM_GETOBJECT with an object of the port's
// too, which says so. The changes a screen reader follows are told as the system's events:
// a drawn control's move, press, showing and caption, a panel's showing, a dialog's start and
// end; the system tells of the focus.

#include "Peers.h"

#include "Control.h"
#include "Form.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vcl::win32 {

namespace {

// mingw's liboleacc.a has IID_IAccessible as an import thunk, not the GUID itself.
constexpr GUID accessibleIid{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Whether the port started COM on this thread, which LresultFromObject needs.
enum class Com { NotYet, Started, Failed };
Com com = Com::NotYet;

bool comReady()
{
    if (com == Com::NotYet)
        com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ? Com::Started
                                                                            : Com::Failed;
    return com == Com::Started;
}

// What the object and its clones share: the holder of their window, while there is one.
struct Link {
    WindowHolder* host = nullptr;
};

// One child of the object, as IEnumVARIANT hands it out: a control with a window of its own
// as the object of its window's client area (VT_DISPATCH: the system's for its own controls,
// the port's for a panel), a drawn one as its id (VT_I4).
VARIANT childVariant(const TControl& control)
{
    VARIANT out;
    VariantInit(&out);
    if (const auto* graphic = dynamic_cast<const GraphicPeer*>(&control.peer())) {
        out.vt = VT_I4;
        out.lVal = graphic->id;
        return out;
    }
    IDispatch* object = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window(&control), static_cast<DWORD>(OBJID_CLIENT),
                                             IID_IDispatch, reinterpret_cast<void**>(&object)))
        && object) {
        out.vt = VT_DISPATCH;
        out.pdispVal = object;
    }
    return out;
}

BSTR text(const String& value)
{
    return SysAllocString(wide(value).c_str());
}

} // namespace

class Accessible final : public IAccessible, public IEnumVARIANT, public IOleWindow {
public:
    Accessible(std::shared_ptr<Link> link, HWND window, IAccessible* standard, ULONG position = 0)
        : link_(std::move(link)), window_(window), standard_(standard), position_(position)
    {
        standard_->AddRef();
    }

    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    // The window is going: every call from now on answers CO_E_OBJNOTCONNECTED, and clients
    // in other processes lose their hold on the object.
    void disconnect()
    {
        link_->host = nullptr;
        CoDisconnectObject(static_cast<IAccessible*>(this), 0);
    }

    // ---- IUnknown ----

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)
            || IsEqualIID(iid, accessibleIid))
            *out = static_cast<IAccessible*>(this);
        else if (IsEqualIID(iid, IID_IEnumVARIANT))
            *out = static_cast<IEnumVARIANT*>(this);
        else if (IsEqualIID(iid, IID_IOleWindow))
            *out = static_cast<IOleWindow*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    // ---- IDispatch: the vtable alone ----

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // ---- IAccessible ----

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        return standard_->get_accParent(parent);
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        *count = static_cast<long>(children().size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? standard_->get_accChild(child, out) : found;
        // A drawn control is a simple element: its parent answers for it.
        return graphic ? S_FALSE : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return answer(child, name, &IAccessible::get_accName,
                      [](const GraphicPeer& graphic) { return text(graphic.caption); });
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return answer(child, value, &IAccessible::get_accValue, nothing);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return answer(child, description, &IAccessible::get_accDescription, nothing);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role)
            return E_POINTER;
        VariantInit(role);
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK) {
            if (found != S_FALSE)
                return found;
            if (child.lVal == CHILDID_SELF && isDialog()) {
                role->vt = VT_I4;
                role->lVal = ROLE_SYSTEM_DIALOG;
                return S_OK;
            }
            return standard_->get_accRole(child, role);
        }
        role->vt = VT_I4;
        role->lVal = graphic->kind == Kind::SpeedButton ? ROLE_SYSTEM_PUSHBUTTON
                                                        : ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!state)
            return E_POINTER;
        VariantInit(state);
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK) {
            if (found != S_FALSE)
                return found;
            const HRESULT standard = standard_->get_accState(child, state);
            if (standard == S_OK && state->vt == VT_I4 && child.lVal == CHILDID_SELF
                && !(state->lVal & STATE_SYSTEM_INVISIBLE) && covered(window_))
                state->lVal |= STATE_SYSTEM_OFFSCREEN;
            return standard;
        }
        long flags = 0;
        if (!graphic->visible || !IsWindowVisible(window_))
            flags |= STATE_SYSTEM_INVISIBLE;
        else if (covered(*graphic))
            flags |= STATE_SYSTEM_OFFSCREEN;
        if (!graphic->enabled)
            flags |= STATE_SYSTEM_UNAVAILABLE;
        if (graphic->kind == Kind::SpeedButton && graphic->down())
            flags |= STATE_SYSTEM_PRESSED;
        if (graphic->kind == Kind::Label)
            flags |= STATE_SYSTEM_READONLY;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return answer(child, help, &IAccessible::get_accHelp, nothing);
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? standard_->get_accHelpTopic(file, child, topic) : found;
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }

    // No caption of theirs carries an accelerator.
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return answer(child, shortcut, &IAccessible::get_accKeyboardShortcut, nothing);
    }

    // Never a drawn control: they take no focus.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        return standard_->get_accFocus(focus);
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        return standard_->get_accSelection(selection);
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return answer(child, action, &IAccessible::get_accDefaultAction,
                      [](const GraphicPeer& graphic) {
                          return graphic.kind == Kind::SpeedButton ? SysAllocString(L"Нажать")
                                                                   : nullptr;
                      });
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? standard_->accSelect(flags, child) : found;
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? standard_->accLocation(left, top, width, height, child)
                                    : found;
        RECT at = graphic->bounds;
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&at), 2);
        *left = at.left;
        *top = at.top;
        *width = at.right - at.left;
        *height = at.bottom - at.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        if (!end)
            return E_POINTER;
        VariantInit(end);
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(start, graphic);
        if (FAILED(found))
            return found;
        const std::vector<TControl*> all = children();
        const bool fromSelf = found == S_FALSE && start.lVal == CHILDID_SELF;
        if (fromSelf && (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD)) {
            if (all.empty())
                return S_FALSE;
            *end = childVariant(direction == NAVDIR_FIRSTCHILD ? *all.front() : *all.back());
            return S_OK;
        }
        if (!graphic)
            return standard_->accNavigate(direction, start, end);
        if (direction != NAVDIR_NEXT && direction != NAVDIR_PREVIOUS)
            return S_FALSE;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (&all[i]->peer() != graphic)
                continue;
            const bool next = direction == NAVDIR_NEXT;
            if ((next && i + 1 == all.size()) || (!next && i == 0))
                return S_FALSE;
            *end = childVariant(*all[next ? i + 1 : i - 1]);
            return S_OK;
        }
        return S_FALSE;
    }

    // What lies under a point of the screen: a child window, as the system finds it, or else
    // the topmost drawn control there, or the window itself.
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        VariantInit(out);
        WindowHolder* holder = host();
        if (!holder)
            return CO_E_OBJNOTCONNECTED;
        const HRESULT hit = standard_->accHitTest(x, y, out);
        if (hit != S_OK || out->vt != VT_I4 || out->lVal != CHILDID_SELF)
            return hit;
        POINT at{x, y};
        ScreenToClient(window_, &at);
        for (auto it = holder->graphics.rbegin(); it != holder->graphics.rend(); ++it) {
            if ((*it)->visible && PtInRect(&(*it)->bounds, at)) {
                out->lVal = (*it)->id;
                break;
            }
        }
        return S_OK;
    }

    // What a click does, from the message loop: the call returns at once, as it does for the
    // system's buttons, and a handler that shows a modal form holds up no screen reader.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? standard_->accDoDefaultAction(child) : found;
        if (graphic->kind != Kind::SpeedButton)
            return DISP_E_MEMBERNOTFOUND;
        PostMessageW(window_, defaultActionMessage, static_cast<WPARAM>(graphic->id), 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // ---- IEnumVARIANT: the children in the order they were made ----

    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override
    {
        if (!out)
            return E_POINTER;
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        const std::vector<TControl*> all = children();
        ULONG taken = 0;
        while (taken < count && position_ < all.size())
            out[taken++] = childVariant(*all[position_++]);
        if (fetched)
            *fetched = taken;
        return taken == count ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        const std::size_t size = children().size();
        position_ += count;
        if (position_ <= size)
            return S_OK;
        position_ = static_cast<ULONG>(size);
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        position_ = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        *out = new Accessible(link_, window_, standard_, position_);
        return S_OK;
    }

    // ---- IOleWindow ----

    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        if (!out)
            return E_POINTER;
        if (!host())
            return CO_E_OBJNOTCONNECTED;
        *out = window_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    ~Accessible() { standard_->Release(); }

    WindowHolder* host() const { return link_->host; }

    bool isDialog() const
    {
        const auto* form = dynamic_cast<const TForm*>(&host()->control);
        return form && form->Modal();
    }

    // The controls of the window, in the order they were made.
    std::vector<TControl*> children() const
    {
        std::vector<TControl*> all;
        if (const auto* container = dynamic_cast<const TWinControl*>(&host()->control)) {
            for (const auto& control : container->Controls())
                all.push_back(control.get());
        }
        return all;
    }

    // S_OK with `graphic` for one of the drawn controls; S_FALSE for what the system's object
    // answers (the window itself, a child window); an error for what is gone.
    HRESULT resolve(const VARIANT& child, GraphicPeer*& graphic) const
    {
        graphic = nullptr;
        const WindowHolder* holder = host();
        if (!holder)
            return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4)
            return E_INVALIDARG;
        if (child.lVal < firstGraphicId)
            return S_FALSE;
        graphic = graphicById(*holder, child.lVal);
        return graphic ? S_OK : CO_E_OBJNOTCONNECTED;
    }

    static BSTR nothing(const GraphicPeer&) { return nullptr; }

    // A text of the child's: the drawn control's `own`, the system object's `standard`.
    template <class Own>
    HRESULT answer(const VARIANT& child, BSTR* out,
                   HRESULT (STDMETHODCALLTYPE IAccessible::*standard)(VARIANT, BSTR*),
                   const Own& own) const
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        GraphicPeer* graphic = nullptr;
        const HRESULT found = resolve(child, graphic);
        if (found != S_OK)
            return found == S_FALSE ? (standard_->*standard)(child, out) : found;
        *out = own(*graphic);
        return *out ? S_OK : S_FALSE;
    }

    std::shared_ptr<Link> link_;
    HWND window_;
    IAccessible* standard_;
    ULONG position_;
    LONG references_ = 1;
};

LRESULT accessibleObject(WindowHolder& host, WPARAM wParam, LPARAM lParam)
{
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !comReady())
        return 0;
    if (!host.accessible) {
        IAccessible* standard = nullptr;
        if (FAILED(CreateStdAccessibleObject(host.window, OBJID_CLIENT, accessibleIid,
                                             reinterpret_cast<void**>(&standard)))
            || !standard)
            return 0;
        auto link = std::make_shared<Link>();
        link->host = &host;
        host.accessible = new Accessible(link, host.window, standard);
        standard->Release();
    }
    const LRESULT result =
        LresultFromObject(accessibleIid, wParam, static_cast<IAccessible*>(host.accessible));
    return result > 0 ? result : 0;
}

void disconnectAccessible(WindowHolder& host)
{
    if (!host.accessible)
        return;
    Accessible* object = host.accessible;
    host.accessible = nullptr;
    object->disconnect();
    object->Release();
}

namespace {

RECT screenRect(HWND window)
{
    RECT area{};
    GetWindowRect(window, &area);
    return area;
}

RECT screenRect(const GraphicPeer& peer)
{
    RECT area = peer.bounds;
    MapWindowPoints(peer.host.window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

bool within(const RECT& inner, const RECT& outer)
{
    return !IsRectEmpty(&inner) && inner.left >= outer.left && inner.top >= outer.top
           && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool isChild(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
}

} // namespace

void notifyGraphic(const GraphicPeer& peer, DWORD event)
{
    if (peer.host.window)
        NotifyWinEvent(event, peer.host.window, OBJID_CLIENT, peer.id);
}

void notifyClient(HWND window, DWORD event)
{
    if (window)
        NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

void locationChanged(GraphicPeer& peer)
{
    WindowHolder& host = peer.host;
    // Nothing is told of a window that is not made yet.
    if (!host.window
        || std::find(host.moved.begin(), host.moved.end(), peer.id) != host.moved.end())
        return;
    if (host.moved.empty() && !PostMessageW(host.window, locationsMessage, 0, 0))
        return;
    host.moved.push_back(peer.id);
}

void tellLocations(WindowHolder& host)
{
    const std::vector<LONG> moved = std::move(host.moved);
    host.moved.clear();
    for (const LONG id : moved) {
        if (const GraphicPeer* peer = graphicById(host, id))
            notifyGraphic(*peer, EVENT_OBJECT_LOCATIONCHANGE);
    }
}

bool covered(HWND window)
{
    for (HWND w = window; w && isChild(w); w = GetParent(w)) {
        const RECT own = screenRect(w);
        for (HWND above = w; (above = GetWindow(above, GW_HWNDPREV)) != nullptr;) {
            if (IsWindowVisible(above) && within(own, screenRect(above)))
                return true;
        }
    }
    return false;
}

bool covered(const GraphicPeer& peer)
{
    HWND host = peer.host.window;
    const RECT own = screenRect(peer);
    for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && within(own, screenRect(child)))
            return true;
    }
    return covered(host);
}

void coverChanged(HWND window)
{
    // Nothing of a window that is not shown comes into view or goes out of it.
    HWND parent = GetParent(window);
    const WindowHolder* host = parent ? holder(parent) : nullptr;
    if (!isChild(window) || !host || !IsWindowVisible(parent))
        return;
    const RECT area = screenRect(window);
    for (HWND below = window; (below = GetWindow(below, GW_HWNDNEXT)) != nullptr;) {
        if (within(screenRect(below), area))
            notifyClient(below, EVENT_OBJECT_STATECHANGE);
    }
    for (const GraphicPeer* graphic : host->graphics) {
        if (graphic->visible && within(screenRect(*graphic), area))
            notifyGraphic(*graphic, EVENT_OBJECT_STATECHANGE);
    }
}

void finishAccessibility()
{
    if (com == Com::Started)
        CoUninitialize();
    com = Com::NotYet;
}

} // namespace vcl::win32
