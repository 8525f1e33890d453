#pragma once

// Form resources: the layout of a window as plain nested text, embedded in the program and
// read when the form is created.
//
//     object Form1: TForm1
//       Caption = 'Вокринта'
//       OnCreate = FormCreate
//       object Button1: TButton
//         Left = 72
//         Font.Height = -11
//         BorderIcons = [biSystemMenu, biMinimize]
//         OnClick = Button1Click
//       end
//     end
//
// One "Property = value" a line. A value is a whole number, a 'quoted' UTF-8 string (a quote
// inside is doubled), a name (True, False, clBtnFace, bsSingle, a handler) or a [set] of
// names. The resource of form class TForm1 is TFORM1 (see Resources.h).
//
// The reader is strict. A syntax error, an unknown class, property or value, a component the
// form class declares but the resource lacks, or a binding to a handler the form does not
// have stops the load with an EFormError that names the resource, the line and the word.
// The text is parsed by parseForm (FormParser.h) and the form built from the tree through
// the controls' own setters, the same on every port.
//
// A form class lists its fields and handlers once, as member pointers, in formClass():
//
//     static vcl::FormClass<TForm1> formClass()
//     {
//         return vcl::FormClass<TForm1>("TForm1")
//             .VCL_FIELD(TForm1, Button1)
//             .VCL_HANDLER(TForm1, Button1Click);
//     }
//
// so the compiler checks the types and the reader checks the names.

#include "FormParser.h" // EFormError
#include "Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vcl {

class TForm;

using THandler = std::variant<TNotifyEvent, TMouseMoveEvent>;

// What the reader needs of one form object: its class name, how to store each declared
// component in its field, and its handlers by name.
struct FormBinding {
    struct Field {
        String name;
        // Stores the component; false when it is not of the field's class.
        std::function<bool(TObject*)> assign;
    };
    String className;
    std::vector<Field> fields;
    std::vector<std::pair<String, THandler>> handlers;
};

template <class Form>
class FormClass {
public:
    explicit FormClass(const char* className) : className_(className) {}

    template <class Component>
    FormClass&& field(const char* name, Component* Form::*member) &&
    {
        fields_.push_back([name, member](Form& form) {
            return FormBinding::Field{String(name), [&form, member](TObject* object) {
                                          auto* component = dynamic_cast<Component*>(object);
                                          form.*member = component;
                                          return component != nullptr;
                                      }};
        });
        return std::move(*this);
    }

    FormClass&& handler(const char* name, void (Form::*method)(TObject*)) &&
    {
        handlers_.push_back([name, method](Form& form) {
            return std::pair{String(name), THandler{TNotifyEvent{[&form, method](TObject* sender) {
                                 (form.*method)(sender);
                             }}}};
        });
        return std::move(*this);
    }

    FormClass&& handler(const char* name, void (Form::*method)(TObject*, TShiftState, int, int)) &&
    {
        handlers_.push_back([name, method](Form& form) {
            return std::pair{String(name),
                             THandler{TMouseMoveEvent{
                                 [&form, method](TObject* sender, TShiftState shift, int x, int y) {
                                     (form.*method)(sender, shift, x, y);
                                 }}}};
        });
        return std::move(*this);
    }

    FormBinding bind(Form& form) const
    {
        FormBinding binding{String(className_), {}, {}};
        for (const auto& field : fields_)
            binding.fields.push_back(field(form));
        for (const auto& handler : handlers_)
            binding.handlers.push_back(handler(form));
        return binding;
    }

private:
    const char* className_;
    std::vector<std::function<FormBinding::Field(Form&)>> fields_;
    std::vector<std::function<std::pair<String, THandler>(Form&)>> handlers_;
};

#define VCL_FIELD(Form, Name) field(#Name, &Form::Name)
#define VCL_HANDLER(Form, Name) handler(#Name, &Form::Name)

// The name of a form class's resource: the class name in capitals.
String formResourceName(const String& className);

// Builds `form` from the embedded resource of its class.
void loadForm(TForm& form, const FormBinding& binding);
// Builds `form` from the given text; `resourceName` is what messages call it.
void loadForm(TForm& form, const FormBinding& binding, const String& resourceName,
              std::string_view text);

} // namespace vcl
