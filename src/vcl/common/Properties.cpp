// What a form resource may say of each class: the names of the values, a table of properties
// per class (see Properties.h), and the registry of the classes a component may be of.
//
// A new property is a row of its class's table. A new control class is its header, a table
// here and a line of the registry at the end, and a peer on each port.

#include "Properties.h"

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"

namespace vcl {

// ---- The names of values ------------------------------------------------------------------

template <>
struct EnumNames<bool> {
    static constexpr NamedValue values[] = {{"False", 0}, {"True", 1}};
};

template <>
struct EnumNames<TFormBorderStyle> {
    static constexpr NamedValue values[] = {
        {"bsSizeable", static_cast<unsigned>(TFormBorderStyle::bsSizeable)},
        {"bsSingle", static_cast<unsigned>(TFormBorderStyle::bsSingle)},
    };
};

template <>
struct EnumNames<TBorderIcon> {
    static constexpr NamedValue values[] = {
        {"biSystemMenu", biSystemMenu},
        {"biMinimize", biMinimize},
        {"biMaximize", biMaximize},
    };
};

template <>
struct EnumNames<TPanelBevel> {
    static constexpr NamedValue values[] = {
        {"bvNone", static_cast<unsigned>(TPanelBevel::bvNone)},
        {"bvLowered", static_cast<unsigned>(TPanelBevel::bvLowered)},
        {"bvRaised", static_cast<unsigned>(TPanelBevel::bvRaised)},
    };
};

// The colours are palette roles, so they follow the style's palette.
template <>
struct EnumNames<TColor> {
    static constexpr NamedValue values[] = {
        {"clBtnFace", static_cast<unsigned>(TColor::clBtnFace)},
        {"clWindowText", static_cast<unsigned>(TColor::clWindowText)},
    };
};

template <>
struct EnumNames<TFontStyle> {
    static constexpr NamedValue values[] = {
        {"fsBold", fsBold},
        {"fsItalic", fsItalic},
        {"fsUnderline", fsUnderline},
        {"fsStrikeOut", fsStrikeOut},
    };
};

template <>
struct EnumNames<TFontCharset> {
    static constexpr NamedValue values[] = {
        {"DEFAULT_CHARSET", static_cast<unsigned>(TFontCharset::DEFAULT_CHARSET)},
        {"RUSSIAN_CHARSET", static_cast<unsigned>(TFontCharset::RUSSIAN_CHARSET)},
    };
};

const PropertyRow* PropertyTable::find(std::string_view name) const
{
    for (const PropertyTable* table = this; table; table = table->base) {
        for (const PropertyRow& row : table->rows) {
            if (row.name == name)
                return row.type.kind == PropertyType::Withheld ? nullptr : &row;
        }
    }
    return nullptr;
}

namespace {

// ---- TControl, TWinControl ----------------------------------------------------------------

constexpr PropertyRow controlRows[] = {
    property<&TControl::SetLeft, TControl::PlaceRange>("Left"),
    property<&TControl::SetTop, TControl::PlaceRange>("Top"),
    property<&TControl::SetWidth, TControl::SizeRange>("Width"),
    property<&TControl::SetHeight, TControl::SizeRange>("Height"),
    property<&TControl::SetVisible>("Visible"),
    property<&TControl::SetEnabled>("Enabled"),
    property<&TControl::SetFontName>("Font.Name"),
    property<&TControl::SetFontHeight, TControl::FontHeightRange>("Font.Height"),
    property<&TControl::SetFontStyle>("Font.Style"),
    property<&TControl::SetFontCharset>("Font.Charset"),
    property<&TControl::SetFontColor>("Font.Color"),
};
constexpr PropertyTable controlProperties{nullptr, controlRows};

constexpr PropertyRow winControlRows[] = {
    property<&TWinControl::SetTabOrder, TControl::SizeRange>("TabOrder"),
    property<&TWinControl::SetTabStop>("TabStop"),
};
constexpr PropertyTable winControlProperties{&controlProperties, winControlRows};

// ---- TLabel -------------------------------------------------------------------------------

constexpr PropertyRow labelRows[] = {
    property<&TLabel::SetCaption>("Caption"),
    property<&TLabel::SetAutoSize>("AutoSize"),
};
constexpr PropertyTable labelProperties{&controlProperties, labelRows};

// ---- TRadioButton -------------------------------------------------------------------------

constexpr PropertyRow radioButtonRows[] = {
    property<&TRadioButton::SetCaption>("Caption"),
    property<&TRadioButton::SetChecked>("Checked"),
};
constexpr PropertyTable radioButtonProperties{&winControlProperties, radioButtonRows};

// ---- TButton ------------------------------------------------------------------------------

constexpr PropertyRow buttonRows[] = {
    property<&TButton::SetCaption>("Caption"),
    property<&TButton::OnClick>("OnClick"),
};
constexpr PropertyTable buttonProperties{&winControlProperties, buttonRows};

// ---- TPanel -------------------------------------------------------------------------------

// A panel never takes the focus itself: it is no tab stop.
constexpr PropertyRow panelRows[] = {
    property<&TPanel::SetBevelOuter>("BevelOuter"),
    withheld("TabStop"),
};
constexpr PropertyTable panelProperties{&winControlProperties, panelRows};

// ---- TSpeedButton -------------------------------------------------------------------------

constexpr PropertyRow speedButtonRows[] = {
    property<&TSpeedButton::SetCaption>("Caption"),
    property<&TSpeedButton::OnClick>("OnClick"),
    property<&TSpeedButton::OnMouseMove>("OnMouseMove"),
};
constexpr PropertyTable speedButtonProperties{&controlProperties, speedButtonRows};

// ---- TForm --------------------------------------------------------------------------------

// A form is sized by its client area, shown by Show or ShowModal and never in a tab order.
constexpr PropertyRow formRows[] = {
    property<&TForm::SetCaption>("Caption"),
    property<&TForm::SetClientWidth, TControl::SizeRange>("ClientWidth"),
    property<&TForm::SetClientHeight, TControl::SizeRange>("ClientHeight"),
    property<&TForm::SetBorderStyle>("BorderStyle"),
    property<&TForm::SetBorderIcons>("BorderIcons"),
    property<&TForm::SetColor>("Color"),
    // Each port scales the layout with the screen itself.
    ignored<TControl::SizeRange>("PixelsPerInch"),
    ignored<TControl::SizeRange>("TextHeight"),
    property<&TForm::OnCreate>("OnCreate"),
    withheld("Width"),
    withheld("Height"),
    withheld("Visible"),
    withheld("Enabled"),
    withheld("TabOrder"),
    withheld("TabStop"),
};
constexpr PropertyTable formTable{&winControlProperties, formRows};

// ---- The registry -------------------------------------------------------------------------

template <class Control>
TControl& make(TWinControl& parent)
{
    return parent.Add<Control>();
}

template <class Control>
constexpr ComponentClass component(std::string_view name, const PropertyTable& properties)
{
    return {name, &properties, &make<Control>, false};
}

template <class Control>
constexpr ComponentClass container(std::string_view name, const PropertyTable& properties)
{
    static_assert(std::is_base_of_v<TWinControl, Control>, "only a TWinControl holds controls");
    return {name, &properties, &make<Control>, true};
}

constexpr ComponentClass componentClasses[] = {
    component<TLabel>("TLabel", labelProperties),
    component<TRadioButton>("TRadioButton", radioButtonProperties),
    component<TButton>("TButton", buttonProperties),
    container<TPanel>("TPanel", panelProperties),
    component<TSpeedButton>("TSpeedButton", speedButtonProperties),
};

} // namespace

const ComponentClass* findComponentClass(std::string_view name)
{
    for (const ComponentClass& c : componentClasses) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

const PropertyTable& formProperties()
{
    return formTable;
}

} // namespace vcl
