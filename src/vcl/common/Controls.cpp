// The controls' state and rules, the same on every port: each setter keeps its value and tells
// the peer (Port.h) what changed.

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Lines.h"
#include "Panel.h"
#include "Port.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

namespace vcl {

// ---- the fonts -----------------------------------------------------------------------------

// The faces the layouts name, and what stands in for each where the system lacks it, nearest
// first: "MS Sans Serif"'s TrueType successor, then faces Wine and Linux systems have; for
// "Comic Sans MS", the embedded Comic Relief, made to its measures.
const std::vector<port::FontStandIns>& port::fontStandIns()
{
    static const std::vector<FontStandIns> table{
        {"MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Tahoma", "Arial"}},
        {"Comic Sans MS", {"Comic Relief"}},
    };
    return table;
}

// Looked up once a face.
const String& port::shownFace(const String& face)
{
    static std::map<String, String> shown;
    if (const auto found = shown.find(face); found != shown.end())
        return found->second;
    String choice = face;
    for (const port::FontStandIns& entry : port::fontStandIns()) {
        if (face != entry.face || port::hasFace(face))
            continue;
        for (const String& standIn : entry.standIns) {
            if (port::hasFace(standIn)) {
                choice = standIn;
                break;
            }
        }
    }
    return shown.emplace(face, choice).first->second;
}

// Comic Relief's Cyrillic runs a little wider than Comic Sans MS's, for which the layouts
// were made: the prompt's question measures 165.9 pixels where its layout has 165, and the
// widest verdict line 274.7 in a panel of 273, its last glyph cut at the edge. At 99 per cent
// of its advances both fit (164.2 and 271.9), and its Latin, which matched, stays within a
// pixel of the layouts ("Label4" 64.2 where they have 65).
double port::shownFaceSpacing(const String& face)
{
    static const std::map<String, double> narrowed{{"Comic Relief", 0.99}};
    const auto found = narrowed.find(shownFace(face));
    return found == narrowed.end() ? 1.0 : found->second;
}

const String& port::fontSample()
{
    static const String sample =
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя "
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
        "0123456789 .,:;!?-«»()";
    return sample;
}

int port::scaledFontHeight(int height, int dpi, const std::function<int(int)>& width)
{
    if (dpi == 96 || height == 0 || dpi <= 0)
        return height;
    const int sign = height < 0 ? -1 : 1;
    const long long laidOutHeight = std::abs(static_cast<long long>(height));
    // Toward zero: half a pixel rounded up (31.5 to 32 at 144 pixels per inch) makes the text
    // grow by 32/21 where the layout grows by 3/2.
    int size = static_cast<int>(std::max(1LL, laidOutHeight * dpi / 96));
    // The text at the layout's own height, as wide as the layout reckons with, may grow by the
    // scale and no more; at some sizes a face's hinting rounds each glyph's advance up (this
    // program's comic face at 42 pixels is two per cent wider than twice itself at 21).
    const long long laidOut = width(height);
    if (laidOut <= 0)
        return sign * size;
    while (size > 1 && static_cast<long long>(width(sign * size)) * 96 > laidOut * dpi)
        --size;
    return sign * size;
}

TFontParts TFontParts::over(const TFontParts& parent) const
{
    return {name ? name : parent.name, height ? height : parent.height,
            style ? style : parent.style, charset ? charset : parent.charset,
            color ? color : parent.color};
}

// ---- every control -------------------------------------------------------------------------

namespace {

// The controls whose place or size changed inside the running handlers, in the order they
// changed.
int handlerDepth = 0;
std::vector<TControl*> pendingBounds;

const TForm* formOf(const TControl& control)
{
    const TControl* at = &control;
    while (at->Parent())
        at = at->Parent();
    return dynamic_cast<const TForm*>(at);
}

} // namespace

THandlerScope::THandlerScope()
{
    ++handlerDepth;
}

void THandlerScope::flush()
{
    // Sending may change another place (a label resized by its new text, say); each control
    // is sent once, with what it has then.
    while (!pendingBounds.empty()) {
        TControl* control = pendingBounds.front();
        pendingBounds.erase(pendingBounds.begin());
        control->sendBounds();
    }
}

THandlerScope::~THandlerScope()
{
    if (--handlerDepth == 0)
        flush();
}

TNestedLoopScope::TNestedLoopScope() : depth_(handlerDepth)
{
    handlerDepth = 0;
    THandlerScope::flush();
}

TNestedLoopScope::~TNestedLoopScope()
{
    THandlerScope::flush();
    handlerDepth = depth_;
}

TControl::TControl(TWinControl* parent) : parent_(parent) {}

TControl::~TControl()
{
    if (boundsPending_)
        std::erase(pendingBounds, this);
}

void TControl::setPeer(std::unique_ptr<port::Peer> peer)
{
    peer_ = std::move(peer);
    // A new control shows its parent's font.
    if (parent_)
        fontChanged();
}

void TControl::destroyPeer()
{
    peer_.reset();
}

void TControl::SetName(const String& value)
{
    name_ = value;
    peer_->setName(value);
}

void TControl::SetLeft(int value)
{
    if (value == left_)
        return;
    left_ = value;
    boundsChanged();
}

void TControl::SetTop(int value)
{
    if (value == top_)
        return;
    top_ = value;
    boundsChanged();
}

void TControl::SetWidth(int value)
{
    if (value == width_)
        return;
    width_ = value;
    boundsChanged();
}

void TControl::SetHeight(int value)
{
    if (value == height_)
        return;
    height_ = value;
    boundsChanged();
}

void TControl::boundsChanged()
{
    if (handlerDepth == 0) {
        sendBounds();
        return;
    }
    if (!boundsPending_) {
        boundsPending_ = true;
        pendingBounds.push_back(this);
    }
}

void TControl::sendPendingBounds()
{
    if (!boundsPending_)
        return;
    std::erase(pendingBounds, this);
    sendBounds();
}

void TControl::sendBounds()
{
    boundsPending_ = false;
    peer_->setBounds(left_, top_, width_, height_);
}

void TControl::SetVisible(bool value)
{
    if (auto* form = dynamic_cast<TForm*>(this)) {
        if (value)
            form->Show();
        else
            form->Hide();
        return;
    }
    if (value == visible_)
        return;
    visible_ = value;
    peer_->setVisible(value);
}

void TControl::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    peer_->setEnabled(value);
}

void TControl::SetFontName(const String& value)
{
    font_.name = value;
    fontChanged();
}

bool TControl::SetFontHeight(int value)
{
    if (!FontHeightRange.Contains(value))
        return false;
    font_.height = value;
    fontChanged();
    return true;
}

void TControl::SetFontStyle(TFontStyles value)
{
    font_.style = value;
    fontChanged();
}

void TControl::SetFontCharset(TFontCharset value)
{
    font_.charset = value;
    fontChanged();
}

void TControl::SetFontColor(TColor value)
{
    font_.color = value;
    fontChanged();
}

TFontParts TControl::ResolvedFont() const
{
    TFontParts font = font_;
    for (const TWinControl* parent = parent_; parent; parent = parent->Parent())
        font = font.over(parent->Font());
    return font;
}

void TControl::fontChanged()
{
    // While its form is read, a control's font is sent once, when it has all of it
    // (TForm::EndLoad): a form's font alone is five properties, each of them every control's.
    if (const TForm* form = formOf(*this); form && form->Loading())
        return;
    TFontParts own = font_;
    TFontParts resolved = ResolvedFont();
    if (own.name)
        own.name = port::shownFace(*own.name);
    if (resolved.name)
        resolved.name = port::shownFace(*resolved.name);
    peer_->setFont(own, resolved);
}

TWinControl::~TWinControl()
{
    destroyControls();
}

void TWinControl::destroyControls()
{
    while (!controls_.empty())
        controls_.pop_back();
}

void TWinControl::SetTabStop(bool value)
{
    tabStop_ = value;
    peer().setTabStop(value);
}

void TWinControl::fontChanged()
{
    TControl::fontChanged();
    for (const auto& control : controls_)
        control->fontChanged();
}

TControl* TWinControl::FindComponent(const String& name) const
{
    for (const auto& control : controls_) {
        if (control->Name() == name)
            return control.get();
        if (const auto* container = dynamic_cast<const TWinControl*>(control.get()))
            if (TControl* found = container->FindComponent(name))
                return found;
    }
    return nullptr;
}

std::vector<TWinControl*> TWinControl::TabOrderedControls() const
{
    std::vector<TWinControl*> ordered;
    for (const auto& control : controls_) {
        auto* child = dynamic_cast<TWinControl*>(control.get());
        if (child && child->TabOrder() >= 0)
            ordered.push_back(child);
    }
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    return ordered;
}

// ---- labels --------------------------------------------------------------------------------

TLabel::TLabel(TWinControl& parent) : TControl(&parent)
{
    setPeer(port::createPeer(port::Kind::Label, *this, parent));
}

void TLabel::SetCaption(const String& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    lines_.clear();
    for (const std::string_view line : splitLines(value))
        lines_.emplace_back(line);
    String text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines_[i];
    }
    peer().setText(text);
    update();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    update();
}

void TLabel::fontChanged()
{
    TControl::fontChanged();
    update();
}

// A label of a layout being loaded takes its size at the load's end: the reader gives a
// caption and then a font's height, name and style one at a time, and each measure in
// between would load a font that nothing shows.
void TLabel::update()
{
    if (!autoSize_)
        return;
    sizeStale_ = true;
    const TForm* form = formOf(*this);
    if (!form || !form->Loading())
        settleSize();
}

void TLabel::settleSize()
{
    if (!sizeStale_ || !autoSize_)
        return;
    sizeStale_ = false;
    const port::Extent extent = peer().textExtent(lines_);
    SetWidth(extent.width);
    SetHeight(extent.height);
}

// ---- radio buttons -------------------------------------------------------------------------

TRadioButton::TRadioButton(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(port::createPeer(port::Kind::RadioButton, *this, parent));
    SetTabStop(false);
}

void TRadioButton::SetCaption(const String& value)
{
    caption_ = value;
    peer().setText(value);
}

void TRadioButton::SetChecked(bool value)
{
    checked_ = value;
    peer().setChecked(value);
    if (value) {
        for (const auto& sibling : Parent()->Controls()) {
            auto* radio = dynamic_cast<TRadioButton*>(sibling.get());
            if (radio && radio != this && radio->checked_) {
                radio->checked_ = false;
                radio->peer().setChecked(false);
            }
        }
    }
    updateRadioGroup(*Parent());
}

void updateRadioGroup(TWinControl& parent)
{
    for (const auto& child : parent.Controls()) {
        if (auto* radio = dynamic_cast<TRadioButton*>(child.get()); radio)
            if (radio->TabStop() != radio->Checked())
                radio->SetTabStop(radio->Checked());
    }
}

void port::checked(TRadioButton& button)
{
    button.SetChecked(true);
}

// ---- buttons, panels, speed buttons --------------------------------------------------------

TButton::TButton(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(port::createPeer(port::Kind::Button, *this, parent));
    SetTabStop(true);
}

void TButton::SetCaption(const String& value)
{
    caption_ = value;
    peer().setText(value);
}

TPanel::TPanel(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(port::createPeer(port::Kind::Panel, *this, parent));
}

void TPanel::SetBevelOuter(TPanelBevel value)
{
    bevelOuter_ = value;
    peer().setBevel(value);
}

TSpeedButton::TSpeedButton(TWinControl& parent) : TControl(&parent)
{
    setPeer(port::createPeer(port::Kind::SpeedButton, *this, parent));
}

void TSpeedButton::SetCaption(const String& value)
{
    caption_ = value;
    peer().setText(value);
}

bool TSpeedButton::Down() const
{
    return peer().down();
}

} // namespace vcl
