#pragma once

// The classes a form resource may name and the properties it may set on each, as tables that
// the form reader (FormReader.cpp) applies by name. The reader knows no class: what a class
// is, what it holds and what each of its properties takes and does is its table's, in
// Properties.cpp.
//
// A row is a property's name and its setter; what the value must be follows from the setter:
//
//     property<&TControl::SetLeft, TControl::PlaceRange>("Left") // a whole number in range
//     property<&TLabel::SetCaption>("Caption")                   // a string
//     property<&TControl::SetVisible>("Visible")                 // False or True
//     property<&TForm::SetBorderStyle>("BorderStyle")            // one of EnumNames<E>
//     property<&TForm::SetBorderIcons>("BorderIcons")            // a [set] of EnumNames<E>
//     property<&TButton::OnClick>("OnClick")                     // a handler of that type
//
// A whole number's range is what its setter takes (TControl's ranges, Control.h). A setter
// that returns bool checks the value itself, against that range, and refuses it with false;
// any other the row calls only within the range. The reader turns a refusal into its
// message: "outside" the range, or "invalid" for a number of the sign that none of it has.
//
// A table names the table of its class's base, whose rows it takes too; its own rows come
// first, so that a row of its own stands in for the base's of the same name. A class that
// does not take one of its base's properties says so with withheld(name).

#include "FormReader.h" // THandler
#include "Types.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vcl {

class TControl;
class TWinControl;

// A name a resource gives for a value of an enumeration or a flag of a set.
struct NamedValue {
    std::string_view name;
    unsigned value;
};

// The names of enumeration Enum's values, or of the flags of the sets of Enum: a
// specialization with `static constexpr NamedValue values[]` for each (Properties.cpp).
template <class Enum>
struct EnumNames;

// What a property's value must be, for the reader.
struct PropertyType {
    enum Kind {
        Integer,  // a whole number, which the setter takes within `range`
        String,   // a string
        Name,     // one of `names`
        Set,      // a set of `names`
        Handler,  // the name of one of the form's handlers, of alternative `event` of THandler
        Withheld, // none: the class does not take its base's property of this name
    };
    Kind kind = Withheld;
    TIntRange range{0, 0};
    std::span<const NamedValue> names;
    std::size_t event = 0;
};

// A value as the reader has read it for its row's type.
struct PropertyValue {
    int integer = 0;                   // Integer
    unsigned bits = 0;                 // Name: the value; Set: its flags together
    const String* text = nullptr;      // String
    const THandler* handler = nullptr; // Handler
};

struct PropertyRow {
    std::string_view name; // dotted for a part of a property: "Font.Height"
    PropertyType type;
    // Gives the value to a control of the row's class (or of one derived from it); false
    // when the setter refuses it.
    bool (*set)(TControl& control, const PropertyValue& value) = nullptr;
};

struct PropertyTable {
    const PropertyTable* base; // the base class's, or null
    std::span<const PropertyRow> rows;

    // The row for `name`, here or in a base's table; null when there is none or the class
    // withholds it.
    const PropertyRow* find(std::string_view name) const;
};

// A class that a form resource may name for a component.
struct ComponentClass {
    std::string_view name;
    const PropertyTable* properties;
    // Makes a component of the class in `parent`.
    TControl& (*make)(TWinControl& parent);
    // Whether its objects may hold others; such a class is a TWinControl.
    bool holdsControls;
};

// The class of that name, or null (the registry is in Properties.cpp).
const ComponentClass* findComponentClass(std::string_view name);

// The properties of a form, the root of every resource.
const PropertyTable& formProperties();

// ---- Making rows ---------------------------------------------------------------------------

namespace properties {

template <class T>
struct SetterOf;

template <class Class, class Result, class Argument>
struct SetterOf<Result (Class::*)(Argument)> {
    using Object = Class;
    using Value = std::remove_cvref_t<Argument>;
    // A setter that returns bool checks the value itself, and refuses it with false.
    static constexpr bool checks = std::is_same_v<Result, bool>;
};

template <class Class, class Event>
struct SetterOf<Event Class::*> {
    using Object = Class;
    using Value = Event;
    static constexpr bool checks = false;
};

template <class T>
struct IsSet : std::false_type {};
template <class Enum>
struct IsSet<TSet<Enum>> : std::true_type {};

template <class Event, class Variant, std::size_t I = 0>
constexpr std::size_t alternative()
{
    static_assert(I < std::variant_size_v<Variant>, "not an event type of THandler");
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Variant>, Event>)
        return I;
    else
        return alternative<Event, Variant, I + 1>();
}

// The value as the setter's argument.
template <class Value>
Value argument(const PropertyValue& value)
{
    if constexpr (std::is_same_v<Value, int>)
        return value.integer;
    else if constexpr (std::is_same_v<Value, bool>)
        return value.bits != 0;
    else if constexpr (std::is_same_v<Value, String>)
        return *value.text;
    else if constexpr (IsSet<Value>::value) {
        Value flags;
        for (unsigned bit = 1; bit != 0; bit <<= 1) {
            if (value.bits & bit)
                flags |= static_cast<typename Value::enum_type>(bit);
        }
        return flags;
    } else if constexpr (std::is_enum_v<Value>)
        return static_cast<Value>(value.bits);
    else
        return std::get<Value>(*value.handler);
}

template <auto Member>
bool set(TControl& control, const PropertyValue& value)
{
    using Setter = SetterOf<decltype(Member)>;
    auto& object = static_cast<typename Setter::Object&>(control);
    if constexpr (std::is_member_object_pointer_v<decltype(Member)>) {
        object.*Member = argument<typename Setter::Value>(value);
        return true;
    } else if constexpr (Setter::checks) {
        return (object.*Member)(argument<typename Setter::Value>(value));
    } else {
        (object.*Member)(argument<typename Setter::Value>(value));
        return true;
    }
}

// A whole-number row's setter. A setter that checks the value itself is left to do so (its
// range is then the one it checks, for the reader's messages); any other is called only
// within the range.
template <auto Member, TIntRange Range>
bool setInRange(TControl& control, const PropertyValue& value)
{
    if constexpr (SetterOf<decltype(Member)>::checks)
        return set<Member>(control, value);
    else
        return Range.Contains(value.integer) && set<Member>(control, value);
}

template <TIntRange Range>
bool checkOnly(TControl&, const PropertyValue& value)
{
    return Range.Contains(value.integer);
}

template <class Value>
constexpr PropertyType typeOf()
{
    if constexpr (std::is_same_v<Value, String>)
        return {PropertyType::String, {0, 0}, {}, 0};
    else if constexpr (IsSet<Value>::value)
        return {PropertyType::Set, {0, 0}, EnumNames<typename Value::enum_type>::values, 0};
    else if constexpr (std::is_same_v<Value, bool> || std::is_enum_v<Value>)
        return {PropertyType::Name, {0, 0}, EnumNames<Value>::values, 0};
    else
        return {PropertyType::Handler, {0, 0}, {}, alternative<Value, THandler>()};
}

} // namespace properties

// A property whose value is given to Member: a setter, or a handler's field.
template <auto Member>
constexpr PropertyRow property(std::string_view name)
{
    using Value = typename properties::SetterOf<decltype(Member)>::Value;
    static_assert(!std::is_same_v<Value, int>, "a whole number takes a range");
    return {name, properties::typeOf<Value>(), &properties::set<Member>};
}

// A whole-number property, which Member takes within Range.
template <auto Member, TIntRange Range>
constexpr PropertyRow property(std::string_view name)
{
    using Value = typename properties::SetterOf<decltype(Member)>::Value;
    static_assert(std::is_same_v<Value, int>, "only a whole number takes a range");
    return {name, {PropertyType::Integer, Range, {}, 0}, &properties::setInRange<Member, Range>};
}

// A whole-number property that is read and checked, and not kept.
template <TIntRange Range>
constexpr PropertyRow ignored(std::string_view name)
{
    return {name, {PropertyType::Integer, Range, {}, 0}, &properties::checkOnly<Range>};
}

// A property of the base that this class does not take.
constexpr PropertyRow withheld(std::string_view name)
{
    return {name, {PropertyType::Withheld, {0, 0}, {}, 0}, nullptr};
}

} // namespace vcl
