#pragma once

#include "Control.h"

#include <QAbstractButton>

namespace vcl {

// A button that never takes the keyboard focus and is worked with the mouse alone. It is
// told of every pointer movement over it, and while a press that began on it is held, of
// every movement wherever the pointer goes (Qt's implicit mouse grab). It is drawn raised,
// and pushed in while pressed with the pointer over it; a release over it clicks it, as
// assistive technology's "press" does.
class TSpeedButton : public TControl<QAbstractButton> {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent);

    String Caption() const { return fromQt(text()); }
    void SetCaption(const String& value) { setText(toQt(value)); }

    bool Down() const { return pressed_ && over_; }

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setOver(bool over);

    bool pressed_ = false;
    bool over_ = false;
};

} // namespace vcl
