#pragma once

#include "Control.h"

namespace vcl {
class TForm;
class TRadioButton;
namespace port {
class FormPeer;
void moved(TForm& form, int left, int top);
void resized(TForm& form, int width, int height);
void framed(TForm& form);
void areaChanged();
} // namespace port
} // namespace vcl

namespace vcl {

// A rectangle on the screen, by its edges (Right and Bottom lie just outside).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// `frame` moved just enough to lie inside `area`. A frame too big for the area lies on its
// left or top edge, so that the title bar stays in reach.
TRect keptInside(const TRect& frame, const TRect& area);

// A top-level window. Its layout comes from its form resource (see FormReader.h); the class
// derived from it holds the components' fields and the event handlers.
//
// Left and Top place the window's outer frame on the screen; ClientWidth and ClientHeight
// size the area inside the frame. Width and Height are the client area's too.
class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& value);

    int ClientWidth() const { return Width(); }
    void SetClientWidth(int value) { SetWidth(value); }
    int ClientHeight() const { return Height(); }
    void SetClientHeight(int value) { SetHeight(value); }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);

    TColor Color() const { return color_; }
    void SetColor(TColor value);

    // The first showing keeps the laid-out place if the whole window fits on its screen's
    // available area there, and moves it just enough to fit if not. When the area changes,
    // each shown form is moved the same way from where it is (a form dragged partly out of
    // the area stays so until then); one hidden meanwhile is, when it is shown again. The
    // size stays.
    void Show();
    void Hide();
    // Shows the form over the others, which take no input until it closes, and returns its
    // ModalResult. A form that is already visible is not shown again: the result is mrNone.
    int ShowModal();
    // Closing a modally shown form only ends the modal showing, with mrCancel. Closing the
    // main form ends the application; any other form is hidden. While a form is shown
    // modally, the main form does not close.
    void Close();

    int ModalResult() const { return modalResult_; }
    // Any result but mrNone ends a modal showing.
    void SetModalResult(int value);

    bool Modal() const { return modal_; }

    TNotifyEvent OnCreate;

    // Runs OnCreate once the layout is loaded.
    void DoCreate();

    // The layout's loading: labels take the sizes of their texts at its end, with the fonts
    // they ended with, and each parent's controls that have a TabOrder go into the focus order
    // in that order.
    void BeginLoad() { loading_ = true; }
    void EndLoad();
    bool Loading() const { return loading_; }

    port::FormPeer& formPeer() const;

private:
    friend void port::moved(TForm&, int, int);
    friend void port::resized(TForm&, int, int);
    friend void port::framed(TForm&);
    friend void port::areaChanged();

    // The first showing's check of the place (see Show), again once the frame is known.
    void keepOnScreen();
    // The frame at `left`, `top` moved just enough to lie inside the area, if need be.
    void keepInside(int left, int top);

    String caption_;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TColor color_ = TColor::clBtnFace;
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool loading_ = false;
    // The first showing has checked the laid-out place; the place it asked for; the user (or
    // the window system) has moved it since.
    bool placed_ = false;
    int askedLeft_ = 0;
    int askedTop_ = 0;
    // The area changed while the form was hidden.
    bool areaChanged_ = false;
};

} // namespace vcl
