#pragma once

// The web port's side of the controls: each control's peer holds an element of the page,
// made and worked by the port's script (Dom.h), which knows the peer by its id.

#include "Dom.h"
#include "Port.h"

namespace vcl::web {

// The control whose peer has the id, if it is still there.
TControl* control(int id);

// What every peer of the port has: its element's id.
class ElementHolder {
public:
    virtual ~ElementHolder() = default;
    int id() const { return id_; }

protected:
    void hold(TControl& control, int id);
    void release();

private:
    int id_ = 0;
};

// A peer that maps the common calls onto its element; the element goes with the peer.
template <class Base>
class ElementPeer : public Base, public ElementHolder {
public:
    ElementPeer(TControl& control, int id) { hold(control, id); }
    ~ElementPeer() override { release(); }

    void setName(const String& name) override;
    void setBounds(int left, int top, int width, int height) override;
    void setText(const String& text) override;
    void setFont(const TFontParts& own, const TFontParts& resolved) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
};

// The id of a control's element, or 0.
int elementOf(const TControl* control);

} // namespace vcl::web
