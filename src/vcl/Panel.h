#pragma once

#include "Control.h"

namespace vcl {

// A container painted in its parent's face colour, with an optional outer bevel.
class TPanel : public TControl<QWidget> {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
};

} // namespace vcl
