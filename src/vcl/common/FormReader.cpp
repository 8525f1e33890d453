#include "FormReader.h"

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "Resources.h"
#include "SpeedButton.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace vcl {

namespace {

// The largest character height a layout may ask for, in pixels.
constexpr int maxFontHeight = 1000;

using Object = FormObject;
using Property = FormProperty;
using Value = FormValue;

class Errors {
public:
    explicit Errors(String resource) : resource_(std::move(resource)) {}

    const std::string& resource() const { return resource_; }

    [[noreturn]] void fail(int line, const String& message) const
    {
        throwFormError(resource_, line, message);
    }

private:
    std::string resource_;
};

// ---- Building the form ------------------------------------------------------------------

class Builder {
public:
    Builder(const FormBinding& binding, const Errors& errors) : binding_(binding), errors_(errors)
    {
    }

    void build(TForm& form, const Object& root)
    {
        if (root.className != binding_.className)
            errors_.fail(root.line, "expected the form class '" + binding_.className + "', found "
                                        + quotedWord(root.className));
        form.BeginLoad();
        form.SetName(root.name);
        for (const Property& property : root.properties) {
            if (!setProperty(form, property))
                unknownProperty(property, root.className);
        }
        for (const Object& child : root.children)
            create(form, child);
        for (const auto& field : binding_.fields) {
            if (!bound_.contains(field.name))
                errors_.fail(root.line, binding_.className + " declares '" + field.name
                                            + "', which the resource lacks");
        }
        form.EndLoad();
    }

private:
    struct ClassInfo {
        const char* name;
        bool container;
        TControl* (Builder::*create)(TWinControl& parent, const Object& object);
    };

    static const ClassInfo* findClass(const std::string& name)
    {
        static constexpr ClassInfo classes[] = {
            {"TLabel", false, &Builder::make<TLabel>},
            {"TRadioButton", false, &Builder::make<TRadioButton>},
            {"TButton", false, &Builder::make<TButton>},
            {"TPanel", true, &Builder::make<TPanel>},
            {"TSpeedButton", false, &Builder::make<TSpeedButton>},
        };
        for (const ClassInfo& info : classes) {
            if (name == info.name)
                return &info;
        }
        return nullptr;
    }

    void create(TWinControl& parent, const Object& object)
    {
        const ClassInfo* info = findClass(object.className);
        if (!info)
            errors_.fail(object.line, "unknown class " + quotedWord(object.className));
        const String& name = object.name;
        if (names_.contains(name))
            errors_.fail(object.line, "a second component named " + quotedWord(name));
        names_.insert(name);

        TControl* control = (this->*info->create)(parent, object);
        for (const auto& field : binding_.fields) {
            if (field.name != name)
                continue;
            if (!field.assign(control))
                errors_.fail(object.line, quotedWord(name) + " is a " + cutWord(object.className)
                                              + ", which is not the class " + binding_.className
                                              + " declares");
            bound_.insert(name);
        }
        for (const Object& child : object.children) {
            if (!info->container)
                errors_.fail(child.line, "a " + cutWord(object.className) + " cannot hold "
                                             + quotedWord(child.name));
            create(static_cast<TWinControl&>(*control), child);
        }
    }

    template <class Component>
    TControl* make(TWinControl& parent, const Object& object)
    {
        Component& component = parent.Add<Component>();
        component.SetName(object.name);
        for (const Property& property : object.properties) {
            if (!setProperty(component, property))
                unknownProperty(property, object.className);
        }
        return &component;
    }

    [[noreturn]] void unknownProperty(const Property& property, const std::string& className) const
    {
        errors_.fail(property.line,
                     "unknown property " + quotedWord(property.name) + " of " + cutWord(className));
    }

    [[noreturn]] void badValue(const Property& property) const
    {
        errors_.fail(property.line,
                     "invalid value " + quotedWord(property.value.word) + " for " + property.name);
    }

    // ---- values

    int integer(const Property& property) const
    {
        if (property.value.kind != Value::Integer)
            badValue(property);
        return property.value.integer;
    }

    // A whole number from `low` to `high`.
    int inRange(const Property& property, int low, int high) const
    {
        const int value = integer(property);
        if (value < low || value > high)
            errors_.fail(property.line, quotedWord(property.value.word) + " for " + property.name
                                            + " is outside " + std::to_string(low) + " to "
                                            + std::to_string(high));
        return value;
    }

    // Places and sizes are what both ports can hold: a window system's 16 bits.
    int coordinate(const Property& property) const { return inRange(property, -32768, 32767); }

    int size(const Property& property) const
    {
        const int value = integer(property);
        if (value < 0)
            badValue(property);
        return inRange(property, 0, 32767);
    }

    const std::string& utf8(const Property& property) const
    {
        if (property.value.kind != Value::String)
            badValue(property);
        return property.value.text;
    }

    bool boolean(const Property& property) const
    {
        return choose<bool>(property, {{"False", false}, {"True", true}});
    }

    template <class T>
    T choose(const Property& property, std::initializer_list<std::pair<const char*, T>> names) const
    {
        if (property.value.kind == Value::Name) {
            for (const auto& [name, value] : names) {
                if (property.value.text == name)
                    return value;
            }
        }
        badValue(property);
    }

    template <class Flags>
    Flags
    chooseSet(const Property& property,
              std::initializer_list<std::pair<const char*, typename Flags::enum_type>> names) const
    {
        if (property.value.kind != Value::Set)
            badValue(property);
        Flags flags;
        for (const std::string& item : property.value.items) {
            const auto found = std::find_if(names.begin(), names.end(),
                                            [&](const auto& n) { return item == n.first; });
            if (found == names.end())
                errors_.fail(property.line,
                             "invalid value " + quotedWord(item) + " for " + property.name);
            flags |= found->second;
        }
        return flags;
    }

    // The colours are palette roles, so they follow the style's palette.
    TColor color(const Property& property) const
    {
        return choose<TColor>(
            property, {{"clBtnFace", TColor::clBtnFace}, {"clWindowText", TColor::clWindowText}});
    }

    template <class Event>
    Event handler(const Property& property) const
    {
        if (property.value.kind != Value::Name)
            badValue(property);
        const String& name = property.value.text;
        for (const auto& [handlerName, handler] : binding_.handlers) {
            if (handlerName != name)
                continue;
            if (const auto* event = std::get_if<Event>(&handler))
                return *event;
            errors_.fail(property.line,
                         "handler " + quotedWord(name) + " does not fit " + property.name);
        }
        errors_.fail(property.line, binding_.className + " has no handler " + quotedWord(name));
    }

    // ---- properties, by class

    template <class Control>
    bool setFontProperty(Control& control, const Property& property) const
    {
        const std::string& name = property.name;
        if (name == "Font.Name") {
            control.SetFontName(utf8(property));
        } else if (name == "Font.Height") {
            // Only the character height (a negative one) can be asked for.
            if (integer(property) >= 0)
                badValue(property);
            if (!control.SetFontHeight(inRange(property, -maxFontHeight, -1)))
                badValue(property);
        } else if (name == "Font.Style") {
            control.SetFontStyle(chooseSet<TFontStyles>(property, {{"fsBold", fsBold},
                                                                   {"fsItalic", fsItalic},
                                                                   {"fsUnderline", fsUnderline},
                                                                   {"fsStrikeOut", fsStrikeOut}}));
        } else if (name == "Font.Charset") {
            control.SetFontCharset(choose<TFontCharset>(
                property, {{"DEFAULT_CHARSET", TFontCharset::DEFAULT_CHARSET},
                           {"RUSSIAN_CHARSET", TFontCharset::RUSSIAN_CHARSET}}));
        } else if (name == "Font.Color") {
            control.SetFontColor(color(property));
        } else {
            return false;
        }
        return true;
    }

    template <class Control>
    bool setControlProperty(Control& control, const Property& property)
    {
        const std::string& name = property.name;
        if (name == "Left")
            control.SetLeft(coordinate(property));
        else if (name == "Top")
            control.SetTop(coordinate(property));
        else if (name == "Width")
            control.SetWidth(size(property));
        else if (name == "Height")
            control.SetHeight(size(property));
        else if (name == "Visible")
            control.SetVisible(boolean(property));
        else
            return setFontProperty(control, property);
        return true;
    }

    template <class Control>
    bool setTabProperty(Control& control, const Property& property)
    {
        if (property.name == "TabStop")
            control.SetTabStop(boolean(property));
        else if (property.name == "TabOrder")
            control.SetTabOrder(size(property));
        else
            return setControlProperty(control, property);
        return true;
    }

    bool setProperty(TLabel& label, const Property& property)
    {
        if (property.name == "Caption")
            label.SetCaption(utf8(property));
        else if (property.name == "AutoSize")
            label.SetAutoSize(boolean(property));
        else
            return setControlProperty(label, property);
        return true;
    }

    bool setProperty(TRadioButton& button, const Property& property)
    {
        if (property.name == "Caption")
            button.SetCaption(utf8(property));
        else if (property.name == "Checked")
            button.SetChecked(boolean(property));
        else
            return setTabProperty(button, property);
        return true;
    }

    bool setProperty(TButton& button, const Property& property)
    {
        if (property.name == "Caption")
            button.SetCaption(utf8(property));
        else if (property.name == "OnClick")
            button.OnClick = handler<TNotifyEvent>(property);
        else
            return setTabProperty(button, property);
        return true;
    }

    bool setProperty(TPanel& panel, const Property& property)
    {
        if (property.name == "BevelOuter")
            panel.SetBevelOuter(
                choose<TPanelBevel>(property, {{"bvNone", TPanelBevel::bvNone},
                                               {"bvLowered", TPanelBevel::bvLowered},
                                               {"bvRaised", TPanelBevel::bvRaised}}));
        else if (property.name == "TabOrder")
            panel.SetTabOrder(size(property));
        else
            return setControlProperty(panel, property);
        return true;
    }

    bool setProperty(TSpeedButton& button, const Property& property)
    {
        if (property.name == "Caption")
            button.SetCaption(utf8(property));
        else if (property.name == "OnClick")
            button.OnClick = handler<TNotifyEvent>(property);
        else if (property.name == "OnMouseMove")
            button.OnMouseMove = handler<TMouseMoveEvent>(property);
        else
            return setControlProperty(button, property);
        return true;
    }

    bool setProperty(TForm& form, const Property& property)
    {
        const std::string& name = property.name;
        if (name == "Caption")
            form.SetCaption(utf8(property));
        else if (name == "Left")
            form.SetLeft(coordinate(property));
        else if (name == "Top")
            form.SetTop(coordinate(property));
        else if (name == "ClientWidth")
            form.SetClientWidth(size(property));
        else if (name == "ClientHeight")
            form.SetClientHeight(size(property));
        else if (name == "BorderStyle")
            form.SetBorderStyle(
                choose<TFormBorderStyle>(property, {{"bsSizeable", TFormBorderStyle::bsSizeable},
                                                    {"bsSingle", TFormBorderStyle::bsSingle}}));
        else if (name == "BorderIcons")
            form.SetBorderIcons(chooseSet<TBorderIcons>(property, {{"biSystemMenu", biSystemMenu},
                                                                   {"biMinimize", biMinimize},
                                                                   {"biMaximize", biMaximize}}));
        else if (name == "Color")
            form.SetColor(color(property));
        else if (name == "PixelsPerInch" || name == "TextHeight")
            size(property); // each port scales the layout with the screen itself
        else if (name == "OnCreate")
            form.OnCreate = handler<TNotifyEvent>(property);
        else
            return setFontProperty(form, property);
        return true;
    }

    const FormBinding& binding_;
    const Errors& errors_;
    std::set<String> names_;
    std::set<String> bound_;
};

} // namespace

String formResourceName(const String& className)
{
    String name = className;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

void loadForm(TForm& form, const FormBinding& binding)
{
    const String name = formResourceName(binding.className);
    const std::optional<String> text = programResource("forms/" + name);
    if (!text)
        throw EFormError(name + ": no such form resource");
    loadForm(form, binding, name, *text);
}

void loadForm(TForm& form, const FormBinding& binding, const String& resourceName,
              std::string_view text)
{
    const Errors errors(resourceName);
    const Object root = parseForm(text, errors.resource());
    Builder(binding, errors).build(form, root);
}

} // namespace vcl
