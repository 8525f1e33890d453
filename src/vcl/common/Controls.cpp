// The parts of the controls that are the same on every port. (What touches the peer, which
// only the port knows, is the port's: TControl's constructor, setPeer and destructor too.)

#include "Form.h"
#include "Label.h"

#include <algorithm>

namespace vcl {

TWinControl::~TWinControl()
{
    // The controls go first, newest first, while what shows them can still let them go.
    while (!controls_.empty())
        controls_.pop_back();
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

std::vector<String> captionLines(const String& caption)
{
    std::vector<String> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(caption.substr(start, i - start));
        if (c == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(caption.substr(start));
    return lines;
}

void TLabel::SetCaption(const String& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    lines_ = captionLines(value);
    update();
}

void TLabel::SetAutoSize(bool value)
{
    autoSize_ = value;
    update();
}

TRect keptInside(const TRect& frame, const TRect& area)
{
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    const int left = fit(frame.Left, frame.Width(), area.Left, area.Width());
    const int top = fit(frame.Top, frame.Height(), area.Top, area.Height());
    return {left, top, left + frame.Width(), top + frame.Height()};
}

void TForm::DoCreate()
{
    fire(OnCreate, this);
}

} // namespace vcl
