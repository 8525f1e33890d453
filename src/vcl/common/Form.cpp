// Forms: their showing, the modal showing and closing, the same on every port.

#include "Application.h"
#include "Form.h"
#include "Label.h"
#include "Port.h"
#include "RadioButton.h"

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

// Every form there is, for the modal showing that makes the others inert.
std::vector<TForm*>& allForms()
{
    static std::vector<TForm*> forms;
    return forms;
}

bool anyModal()
{
    const auto& forms = allForms();
    return std::any_of(forms.begin(), forms.end(), [](const TForm* f) { return f->Modal(); });
}

port::Platform* platform()
{
    return Application ? Application->platform() : nullptr;
}

// Labels take their sizes, and each radio group has its one tab stop.
void settleLoaded(TWinControl& parent)
{
    updateRadioGroup(parent);
    for (const auto& control : parent.Controls()) {
        if (auto* label = dynamic_cast<TLabel*>(control.get()))
            label->settleSize();
        else if (auto* container = dynamic_cast<TWinControl*>(control.get()))
            settleLoaded(*container);
    }
}

} // namespace

TRect keptInside(const TRect& frame, const TRect& area)
{
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    const int left = fit(frame.Left, frame.Width(), area.Left, area.Width());
    const int top = fit(frame.Top, frame.Height(), area.Top, area.Height());
    return {left, top, left + frame.Width(), top + frame.Height()};
}

TForm::TForm() : TWinControl(nullptr)
{
    // A form is hidden until it is shown.
    setVisibleFlag(false);
    setPeer(port::createForm(*this));
    allForms().push_back(this);
    fontChanged();
}

TForm::~TForm()
{
    std::erase(allForms(), this);
    destroyControls();
    destroyPeer();
}

port::FormPeer& TForm::formPeer() const
{
    return static_cast<port::FormPeer&>(peer());
}

void TForm::SetCaption(const String& value)
{
    caption_ = value;
    peer().setText(value);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    formPeer().setBorder(borderStyle_, borderIcons_);
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    formPeer().setBorder(borderStyle_, borderIcons_);
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    formPeer().setColor(value);
}

void TForm::Show()
{
    // Shown from a handler, the window goes up where the handler has put it.
    sendPendingBounds();
    if (!placed_) {
        placed_ = true;
        askedLeft_ = Left();
        askedTop_ = Top();
        keepOnScreen();
        sendPendingBounds();
    } else if (areaChanged_) {
        keepInside(Left(), Top());
        sendPendingBounds();
    }
    areaChanged_ = false;
    setVisibleFlag(true);
    formPeer().show();
}

void TForm::Hide()
{
    setVisibleFlag(false);
    formPeer().hide();
}

void TForm::keepOnScreen()
{
    keepInside(askedLeft_, askedTop_);
}

void TForm::keepInside(int left, int top)
{
    const std::optional<port::FormPeer::Placement> placement = formPeer().placement();
    if (!placement)
        return;
    const TRect& frame = placement->frame;
    const TRect kept = keptInside(TRect{left, top, left + frame.Width(), top + frame.Height()},
                                  placement->area);
    // One move, not one for each edge.
    const THandlerScope once;
    SetLeft(kept.Left);
    SetTop(kept.Top);
}

// The window is there already: the place is the form's without telling its peer again.
void port::moved(TForm& form, int left, int top)
{
    form.placed_ = true;
    form.setPlaceFlag(left, top);
}

void port::resized(TForm& form, int width, int height)
{
    form.setSizeFlag(width, height);
}

void port::framed(TForm& form)
{
    if (form.Visible())
        form.keepOnScreen();
}

void port::areaChanged()
{
    for (TForm* form : allForms()) {
        if (form->Visible())
            form->keepInside(form->Left(), form->Top());
        else if (form->placed_)
            form->areaChanged_ = true;
    }
}

int TForm::ShowModal()
{
    if (modal_ || Visible())
        return mrNone;

    // Shown over the active form, or over the main one.
    port::Platform* const system = platform();
    TForm* over = system ? system->activeForm() : nullptr;
    if (!over && Application)
        over = Application->MainForm();
    if (over == this || (over && !over->Visible()))
        over = nullptr;
    formPeer().beginModal(over ? &over->formPeer() : nullptr);

    // The other forms take no input meanwhile.
    std::vector<TForm*> inert;
    for (TForm* form : allForms()) {
        if (form != this && form->Visible()) {
            form->formPeer().setInert(true);
            inert.push_back(form);
        }
    }

    modalResult_ = mrNone;
    modal_ = true;
    try {
        Show();
        const TNestedLoopScope loop;
        if (system)
            system->runUntil([this] {
                return modalResult_ != mrNone || (Application && Application->Terminated());
            });
    } catch (...) {
        handleException();
    }
    modal_ = false;
    // The others come back first: hiding an active window activates another, which must be
    // ours and take input, or the activation goes to another program.
    for (TForm* form : inert) {
        if (std::find(allForms().begin(), allForms().end(), form) != allForms().end())
            form->formPeer().setInert(false);
    }
    Hide();
    formPeer().endModal();
    if (over && std::find(allForms().begin(), allForms().end(), over) != allForms().end()
        && over->Visible())
        over->formPeer().activate();
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (modal_ && value != mrNone)
        if (port::Platform* system = platform())
            system->wake();
}

void TForm::Close()
{
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == this) {
        // A window under a modal one takes no input, a close request included.
        if (anyModal())
            return;
        Application->Terminate();
    }
    Hide();
}

void port::closeRequested(TForm& form)
{
    form.Close();
}

void TForm::DoCreate()
{
    fire(OnCreate, this);
}

void TForm::EndLoad()
{
    loading_ = false;
    {
        // A label's new size goes to its peer once, not once for its width and its height.
        const THandlerScope once;
        // Every control's font, held back while the form was read.
        fontChanged();
        settleLoaded(*this);
    }
    formPeer().arrangeTabOrder();
}

} // namespace vcl
