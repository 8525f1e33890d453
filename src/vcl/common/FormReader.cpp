/*
 * Reads a form resource and builds a TForm from it. loadForm finds the resource text under the
 * upper-cased class name, parses it into a tree of objects and hands the tree to Builder. Builder
 * checks the root's class and creates each child control through the component registry. It sets
 * each property by name through its class's property table and ties controls and handlers to what
 * the FormBinding declares. Errors carries the resource name so that every failure is thrown with
 * the resource and a line. Builder's name and field sets persist across its recursive walk, so
 * missing fields can only be reported once the whole tree is built.
 */
#include "FormReader.h"

#include "Form.h"
#include "Properties.h"
#include "Resources.h"

#include <set>
#include <string>
#include <string_view>

namespace vcl {

namespace {

using Object = FormObject;
using Property = FormProperty;
using Value = FormValue;

class Errors {
public:
    explicit Errors(String resource) : resource_(std::move(resource)) {}

    const std::string& resource() const { return resource_; }

    // Never returns, so callers such as named and handler may end without a return after calling
    // it.
    [[noreturn]] void fail(int line, const String& message) const
    {
        throwFormError(resource_, line, message);
    }

private:
    std::string resource_;
};

// ---- Building the form ------------------------------------------------------------------

// Builds the form from the tree: each object is made by its class's entry in the registry
// and each property set through its class's table (Properties.h), by name.
class Builder {
public:
    Builder(const FormBinding& binding, const Errors& errors) : binding_(binding), errors_(errors)
    {
    }

    void build(TForm& form, const Object& root)
    {
        // The root must be of the bound class before anything is loaded into the form.
        if (root.className != binding_.className)
            errors_.fail(root.line, "expected the form class '" + binding_.className + "', found "
                                        + quotedWord(root.className));
        {
            // Each control's place reaches its peer once, when the whole layout has been
            // read, and not once for each of its edges: a window is moved once.
            const THandlerScope once;
            form.BeginLoad();
            form.SetName(root.name);
            setProperties(form, formProperties(), root);
            for (const Object& child : root.children)
                create(form, child);
            // This check waits until the whole tree is built because a field can be bound at any
            // depth. For example, Button1 inside Panel1 is bound while Panel1's children are
            // created.
            for (const auto& field : binding_.fields) {
                if (!bound_.contains(field.name))
                    errors_.fail(root.line, binding_.className + " declares '" + field.name
                                                + "', which the resource lacks");
            }
        }
        form.EndLoad();
    }

private:
    // Walks the tree depth first. Each control is made under its parent, named, given its
    // properties and bound to any field of its name before its own children are created.
    void create(TWinControl& parent, const Object& object)
    {
        const ComponentClass* type = findComponentClass(object.className);
        if (!type)
            errors_.fail(object.line, "unknown class " + quotedWord(object.className));
        const String& name = object.name;
        // Names must be unique across the whole form, not just among siblings, since names_ spans
        // the entire build.
        if (names_.contains(name))
            errors_.fail(object.line, "a second component named " + quotedWord(name));
        names_.insert(name);

        TControl& control = type->make(parent);
        control.SetName(name);
        setProperties(control, *type->properties, object);
        for (const auto& field : binding_.fields) {
            if (field.name != name)
                continue;
            // assign returns false when the control is not of the field's declared class.
            if (!field.assign(&control))
                errors_.fail(object.line, quotedWord(name) + " is a " + cutWord(object.className)
                                              + ", which is not the class " + binding_.className
                                              + " declares");
            bound_.insert(name);
        }
        for (const Object& child : object.children) {
            // This check is what makes the static_cast below sound: the registry marks
            // holdsControls only for classes built as containers, which must derive from
            // TWinControl.
            if (!type->holdsControls)
                errors_.fail(child.line, "a " + cutWord(object.className) + " cannot hold "
                                             + quotedWord(child.name));
            create(static_cast<TWinControl&>(control), child);
        }
    }

    void setProperties(TControl& control, const PropertyTable& table, const Object& object) const
    {
        for (const Property& property : object.properties) {
            // find also searches the base tables. A withheld row comes back null, so it is
            // reported as an unknown property.
            const PropertyRow* row = table.find(property.name);
            if (!row)
                errors_.fail(property.line, "unknown property " + quotedWord(property.name)
                                                + " of " + cutWord(object.className));
            // read throws on a value of the wrong kind; set returns false for a value of the right
            // kind that it refuses.
            if (!row->set(control, read(row->type, property)))
                refused(row->type, property);
        }
    }

    [[noreturn]] void badValue(const Property& property) const
    {
        errors_.fail(property.line,
                     "invalid value " + quotedWord(property.value.word) + " for " + property.name);
    }

    // A value that the setter does not take: a number of the sign that none of the range
    // has is no value of the property's at all, one of its sign but past its end outside it.
    [[noreturn]] void refused(const PropertyType& type, const Property& property) const
    {
        if (type.kind == PropertyType::Integer) {
            const TIntRange range = type.range;
            const int value = property.value.integer;
            // With a range of 0 to 100, a value of -5 is of the other sign and gets "invalid
            // value". A value of 150 gets "outside 0 to 100". A value of 50 that the setter still
            // refuses also falls through to badValue.
            const bool otherSign = (range.Low >= 0 && value < 0) || (range.High < 0 && value >= 0);
            if (!otherSign && !range.Contains(value))
                errors_.fail(property.line, quotedWord(property.value.word) + " for "
                                                + property.name + " is outside "
                                                + std::to_string(range.Low) + " to "
                                                + std::to_string(range.High));
        }
        badValue(property);
    }

    // The value of `property` as `type` has it.
    PropertyValue read(const PropertyType& type, const Property& property) const
    {
        const Value& value = property.value;
        PropertyValue read;
        switch (type.kind) {
        case PropertyType::Integer:
            if (value.kind != Value::Integer)
                badValue(property);
            read.integer = value.integer;
            break;
        case PropertyType::String:
            if (value.kind != Value::String)
                badValue(property);
            // The pointer refers into the parsed tree, which loadForm keeps alive until the build
            // ends.
            read.text = &value.text;
            break;
        case PropertyType::Name:
            if (value.kind != Value::Name)
                badValue(property);
            // text is looked up, while word is what the message quotes.
            read.bits = named(type, property, value.text, value.word);
            break;
        case PropertyType::Set:
            if (value.kind != Value::Set)
                badValue(property);
            // Each item of a set is looked up and its bits ORed in; an unknown item fails at the
            // property's line.
            for (const std::string& item : value.items)
                read.bits |= named(type, property, item, item);
            break;
        case PropertyType::Handler:
            if (value.kind != Value::Name)
                badValue(property);
            read.handler = &handler(type, property);
            break;
        // find never returns a withheld row, but any value for one is rejected here as well.
        case PropertyType::Withheld:
            badValue(property);
        }
        return read;
    }

    // The value that `name` stands for among the type's names; `word` is what a message
    // calls it.
    unsigned named(const PropertyType& type, const Property& property, std::string_view name,
                   std::string_view word) const
    {
        for (const NamedValue& named : type.names) {
            if (named.name == name)
                return named.value;
        }
        errors_.fail(property.line, "invalid value " + quotedWord(word) + " for " + property.name);
    }

    const THandler& handler(const PropertyType& type, const Property& property) const
    {
        const String& name = property.value.text;
        // Only the first handler with the name decides. If its event kind differs, the load fails
        // there and later entries of the same name are not tried.
        for (const auto& [handlerName, handler] : binding_.handlers) {
            if (handlerName != name)
                continue;
            if (handler.index() == type.event)
                return handler;
            errors_.fail(property.line,
                         "handler " + quotedWord(name) + " does not fit " + property.name);
        }
        errors_.fail(property.line, binding_.className + " has no handler " + quotedWord(name));
    }

    const FormBinding& binding_;
    const Errors& errors_;
    // Every component name created so far, used to reject duplicates.
    std::set<String> names_;
    // Names of the binding's fields that a control has been assigned to.
    std::set<String> bound_;
};

} // namespace

// Only ASCII letters are upper-cased, so TMainForm becomes TMAINFORM.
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
    // For TMainForm, the text is looked up at forms/TMAINFORM.
    const std::optional<String> text = programResource("forms/" + name);
    if (!text)
        throw EFormError(name + ": no such form resource");
    loadForm(form, binding, name, *text);
}

void loadForm(TForm& form, const FormBinding& binding, const String& resourceName,
              std::string_view text)
{
    // Builder keeps a reference to errors, so errors must outlive the Builder, as both locals here
    // do.
    const Errors errors(resourceName);
    const Object root = parseForm(text, errors.resource());
    Builder(binding, errors).build(form, root);
}

} // namespace vcl
