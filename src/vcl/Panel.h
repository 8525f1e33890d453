#pragma once

#include "Control.h"

namespace vcl {

// A container painted in its parent's face colour, with an optional outer bevel.
class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl& parent);

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel value);

private:
    TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
};

} // namespace vcl
