/*
 * Reads a form resource and builds a Qt form from it in two stages. loadForm decodes the bytes as
 * UTF-8; Parser turns the lines into a tree of Object, Property and Value; Builder then walks that
 * tree. Builder creates each component under its parent, sets properties through the controls'
 * setters, and stores declared components and handlers through the FormBinding. One Errors object
 * is shared by both stages, so every failure throws an EFormError reading "resource:line:
 * message". Tab orders are gathered while building and applied only after the whole tree exists.
 */
#include "FormReader.h"

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <optional>

namespace vcl {

namespace {

// ---- The text ---------------------------------------------------------------------------

struct Value {
    enum Kind { Integer, String, Name, Set };
    // valueFrom either sets the kind in every branch or throws, so the default of Name is never
    // left standing by accident.
    Kind kind = Name;
    int integer = 0;
    QString text;      // the string, or the name
    QStringList items; // the names of a set
    QString word;      // as written, for messages
};

// One "Name = value" line; line is its line in the text and is what every message about it
// reports.
struct Property {
    QString name;
    Value value;
    int line = 0;
};

// line is the line of the "object" header; properties and children keep the order in which they
// appear in the text.
struct Object {
    QString name;
    QString className;
    int line = 0;
    std::vector<Property> properties;
    std::vector<Object> children;
};

class Errors {
public:
    // Holds only the resource name that prefixes every message, so the parser and the builder
    // report failures in one form.
    explicit Errors(QString resource) : resource_(std::move(resource)) {}

    [[noreturn]] void fail(int line, const QString& message) const
    {
        // For example "TFORM1:5: unknown class 'TEdit'"; the message becomes a std::string through
        // toStdString, so it is UTF-8.
        throw EFormError(
            QStringLiteral("%1:%2: %3").arg(resource_).arg(line).arg(message).toStdString());
    }

private:
    QString resource_;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// True for a non-empty word that starts with a letter or '_' and holds only letters, numbers and
// '_', so "Button1" and "_x" pass while "1a", "a.b" and "" fail.
bool isName(QStringView word)
{
    return !word.isEmpty() && isNameStart(word.front())
           && std::all_of(word.begin(), word.end(), isNameChar);
}

// The first word of `text`, for messages about it.
QString firstWord(QStringView text)
{
    text = text.trimmed();
    // Cuts at the first white space after trimming, so "  Left = 72" gives "Left" and a line with
    // no space gives the whole line.
    const qsizetype end =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }) - text.begin();
    return text.left(end).toString();
}

// Reads the decoded text line by line. current_ is the only cursor, and every error it reports
// uses current_ as the line number.
class Parser {
public:
    Parser(const QString& text, const Errors& errors) : errors_(errors)
    {
        // Only the line feed splits lines. For example "object A: T\nend\n" splits into "object A:
        // T", "end" and "", and the final empty piece is dropped, leaving 2 lines.
        lines_ = text.split(u'\n');
        // A final line feed ends the last line; it does not begin another.
        if (lines_.size() > 1 && lines_.last().isEmpty())
            lines_.removeLast();
        // A carriage return before the line feed is removed, so lines ending in CR LF read the
        // same as lines ending in LF.
        for (QString& line : lines_) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }

    Object parse()
    {
        std::optional<Object> root = nextObject();
        if (!root)
            errors_.fail(std::max(1, static_cast<int>(lines_.size())),
                         QStringLiteral("expected 'object', found the end of the resource"));
        // Anything after the root's "end" is an error, reported at the line of that first extra
        // non-blank line.
        if (const auto line = nextLine())
            errors_.fail(
                current_,
                QStringLiteral("unexpected '%1' after the form's 'end'").arg(firstWord(*line)));
        return std::move(*root);
    }

private:
    // The next line that is not blank, trimmed; nullopt at the end.
    std::optional<QString> nextLine()
    {
        while (current_ < lines_.size()) {
            // current_ advances past blank lines too, so after a return it is the 1-based number
            // of the line returned.
            const QString line = lines_[current_++].trimmed();
            if (!line.isEmpty())
                return line;
        }
        return std::nullopt;
    }

    std::optional<Object> nextObject()
    {
        const auto line = nextLine();
        if (!line)
            return std::nullopt;
        return objectFrom(*line);
    }

    // "object Name: Class", then its properties and children up to its "end".
    Object objectFrom(const QString& header)
    {
        const int headerLine = current_;
        const QString keyword = firstWord(header);
        // The keyword must be the whole first word, so "objectX A: T" fails here.
        if (keyword != u"object")
            errors_.fail(headerLine, QStringLiteral("expected 'object', found '%1'").arg(keyword));
        const QStringView rest = QStringView(header).mid(keyword.size()).trimmed();
        const qsizetype colon = rest.indexOf(u':');
        // Without a colon the name is the next word. A bad name is reported before a missing
        // colon, so "object 1x" names '1x' while "object A T" reports the missing ':'.
        const QString name = colon < 0 ? firstWord(rest) : rest.left(colon).trimmed().toString();
        if (!isName(name))
            errors_.fail(
                headerLine,
                QStringLiteral("expected a component name, found '%1'").arg(firstWord(rest)));
        if (colon < 0)
            errors_.fail(headerLine, QStringLiteral("expected ':' after '%1'").arg(name));
        // For "object Button1: TButton", rest is "Button1: TButton", the colon is at 7, and this
        // gives "TButton"; "A: B C" fails because "B C" is not a name.
        const QString className = rest.mid(colon + 1).trimmed().toString();
        if (!isName(className))
            errors_.fail(headerLine, QStringLiteral("expected a class name after '%1:', found '%2'")
                                         .arg(name, firstWord(rest.mid(colon + 1))));

        Object object{name, className, headerLine, {}, {}};
        // Recurses for each nested "object" line. Every other line up to the matching "end" is a
        // property, so an unknown word such as "end x" fails in propertyFrom as "expected '='
        // after 'end'".
        while (true) {
            const auto line = nextLine();
            // Running out of lines reports the last line of the resource and names the innermost
            // open object.
            if (!line)
                errors_.fail(
                    static_cast<int>(lines_.size()),
                    QStringLiteral("expected 'end' for '%1', found the end of the resource")
                        .arg(name));
            const QString word = firstWord(*line);
            if (word == u"end" && *line == u"end")
                return object;
            if (word == u"object")
                object.children.push_back(objectFrom(*line));
            else
                object.properties.push_back(propertyFrom(*line));
        }
    }

    Property propertyFrom(const QString& line)
    {
        // The first '=' splits name from value, so a string value may itself hold '=' without
        // confusing the name.
        const qsizetype equals = line.indexOf(u'=');
        const QString name = equals < 0 ? firstWord(line) : line.left(equals).trimmed();
        // Each dotted part must be a name on its own, so "Font.Height" passes and "Font..Height"
        // or ".Height" fails on the empty part.
        const QStringList parts = name.split(u'.');
        if (!std::all_of(parts.begin(), parts.end(),
                         [](const QString& part) { return isName(part); }))
            errors_.fail(
                current_,
                QStringLiteral("expected a property name, found '%1'").arg(firstWord(line)));
        if (equals < 0)
            errors_.fail(current_, QStringLiteral("expected '=' after '%1'").arg(name));
        // current_ is still the line just read, since the value comes from that same line.
        return {name, valueFrom(line.mid(equals + 1).trimmed()), current_};
    }

    Value valueFrom(const QString& text)
    {
        Value value;
        value.word = text;
        if (text.isEmpty())
            errors_.fail(current_, QStringLiteral("expected a value after '='"));
        if (text.front() == u'\'') {
            value.kind = Value::String;
            qsizetype i = 1;
            for (;; ++i) {
                if (i >= text.size())
                    errors_.fail(current_, QStringLiteral("unterminated string %1").arg(text));
                if (text[i] == u'\'') {
                    if (i + 1 < text.size() && text[i + 1] == u'\'') {
                        value.text += u'\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                value.text += text[i];
            }
            // The closing quote must end the value, so 'a' b fails naming 'b'.
            if (i + 1 != text.size())
                errors_.fail(current_, QStringLiteral("unexpected '%1' after the string")
                                           .arg(text.mid(i + 1).trimmed()));
        } else if (text.front() == u'[') {
            // Only the outer brackets are checked. The inside is split on commas, so "[]" gives no
            // items, "[a,]" fails on the empty item, and a repeated name is kept twice.
            value.kind = Value::Set;
            if (!text.endsWith(u']'))
                errors_.fail(current_, QStringLiteral("expected ']' to close %1").arg(text));
            const QString inner = text.mid(1, text.size() - 2).trimmed();
            if (!inner.isEmpty()) {
                for (const QString& item : inner.split(u',')) {
                    const QString name = item.trimmed();
                    if (!isName(name))
                        errors_.fail(
                            current_,
                            QStringLiteral("expected a name in the set, found '%1'").arg(name));
                    value.items.append(name);
                }
            }
        } else if (text.front() == u'-' || text.front().isDigit()) {
            // toInt takes the whole text in base 10, so "12abc", "-" and a number outside int all
            // fail through ok.
            value.kind = Value::Integer;
            bool ok = false;
            value.integer = text.toInt(&ok);
            if (!ok)
                errors_.fail(current_, QStringLiteral("'%1' is not a whole number").arg(text));
        } else if (isName(text)) {
            value.kind = Value::Name;
            value.text = text;
        } else {
            errors_.fail(current_, QStringLiteral("unexpected value '%1'").arg(text));
        }
        return value;
    }

    const Errors& errors_;
    QStringList lines_;
    // Also the line number of the last line returned by nextLine, which every message reports.
    int current_ = 0; // lines read so far, so the number of the last one
};

// ---- Building the form ------------------------------------------------------------------

class Builder {
public:
    // binding and errors are held by reference and must outlive the Builder, as they do in
    // loadForm.
    Builder(const FormBinding& binding, const Errors& errors) : binding_(binding), errors_(errors)
    {
    }

    void build(TForm& form, const Object& root)
    {
        // The root is matched against the bound class by exact name, while its children are looked
        // up in findClass.
        if (root.className != binding_.className)
            errors_.fail(root.line, QStringLiteral("expected the form class '%1', found '%2'")
                                        .arg(binding_.className, root.className));
        // The form's name is not added to names_, so only names of components below it are checked
        // for duplicates.
        form.setObjectName(root.name);
        for (const Property& property : root.properties) {
            if (!setProperty(form, property))
                unknownProperty(property, root.className);
        }
        for (const Object& child : root.children)
            create(form, child);
        // Runs after the whole tree is created, so a field counts as missing only if no component
        // anywhere carries its name.
        for (const auto& field : binding_.fields) {
            if (!bound_.contains(field.name))
                errors_.fail(root.line, QStringLiteral("%1 declares '%2', which the resource lacks")
                                            .arg(binding_.className, field.name));
        }
        // Last, because the tab chain needs every control to exist already.
        applyTabOrders();
    }

private:
    struct ClassInfo {
        const char* name;
        bool container;
        // A member pointer to make for one component class; container allows children, and only
        // TPanel has it.
        QWidget* (Builder::*create)(QWidget& parent, const Object& object);
    };

    static const ClassInfo* findClass(const QString& name)
    {
        // The table is static and constexpr, so findClass returns pointers into it that stay
        // valid; a linear search is enough for five classes.
        static constexpr ClassInfo classes[] = {
            {"TLabel", false, &Builder::make<TLabel>},
            {"TRadioButton", false, &Builder::make<TRadioButton>},
            {"TButton", false, &Builder::make<TButton>},
            {"TPanel", true, &Builder::make<TPanel>},
            {"TSpeedButton", false, &Builder::make<TSpeedButton>},
        };
        for (const ClassInfo& info : classes) {
            if (name == QLatin1String(info.name))
                return &info;
        }
        return nullptr;
    }

    void create(QWidget& parent, const Object& object)
    {
        const ClassInfo* info = findClass(object.className);
        if (!info)
            errors_.fail(object.line, QStringLiteral("unknown class '%1'").arg(object.className));
        // names_ spans the whole tree, so two components in different panels still may not share a
        // name.
        if (names_.contains(object.name))
            errors_.fail(object.line,
                         QStringLiteral("a second component named '%1'").arg(object.name));
        names_.insert(object.name);

        // The widget is created and its properties set before it is matched to a field, so a
        // property error is reported before a field's class mismatch.
        QWidget* widget = (this->*info->create)(parent, object);
        for (const auto& field : binding_.fields) {
            if (field.name != object.name)
                continue;
            // assign stores the component in the field even when the cast fails and returns false;
            // the load then stops here.
            if (!field.assign(widget))
                errors_.fail(object.line,
                             QStringLiteral("'%1' is a %2, which is not the class %3 declares")
                                 .arg(object.name, object.className, binding_.className));
            bound_.insert(object.name);
        }
        for (const Object& child : object.children) {
            // Checked only when a child exists, and reported at the child's line, so an empty
            // non-container passes.
            if (!info->container)
                errors_.fail(
                    child.line,
                    QStringLiteral("a %1 cannot hold '%2'").arg(object.className, child.name));
            create(*widget, child);
        }
    }

    template <class Component>
    QWidget* make(QWidget& parent, const Object& object)
    {
        // The parent owns the new widget through Qt's object tree, so nothing here deletes it,
        // even when a later error throws.
        auto* component = new Component(&parent);
        component->setObjectName(object.name);
        for (const Property& property : object.properties) {
            // Overload resolution picks the setProperty for Component, and a false result means no
            // setter in its chain knows the name.
            if (!setProperty(*component, property))
                unknownProperty(property, object.className);
        }
        return component;
    }

    [[noreturn]] void unknownProperty(const Property& property, const QString& className) const
    {
        errors_.fail(property.line,
                     QStringLiteral("unknown property '%1' of %2").arg(property.name, className));
    }

    [[noreturn]] void badValue(const Property& property) const
    {
        errors_.fail(
            property.line,
            QStringLiteral("invalid value '%1' for %2").arg(property.value.word, property.name));
    }

    // ---- values

    int integer(const Property& property) const
    {
        if (property.value.kind != Value::Integer)
            badValue(property);
        return property.value.integer;
    }

    int size(const Property& property) const
    {
        // Like integer, but a negative value is invalid; 0 passes.
        const int value = integer(property);
        if (value < 0)
            badValue(property);
        return value;
    }

    QString string(const Property& property) const
    {
        if (property.value.kind != Value::String)
            badValue(property);
        return property.value.text;
    }

    bool boolean(const Property& property) const
    {
        // Names are compared case-sensitively, so "True" passes and "true" fails as an invalid
        // value.
        return choose<bool>(property, {{"False", false}, {"True", true}});
    }

    template <class T>
    T choose(const Property& property, std::initializer_list<std::pair<const char*, T>> names) const
    {
        // Only a Name value can match; an integer, string or set always ends in badValue, which
        // throws.
        if (property.value.kind == Value::Name) {
            for (const auto& [name, value] : names) {
                if (property.value.text == QLatin1String(name))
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
        // Each item adds its flag, so an empty set gives no flags at all and a repeated item
        // changes nothing. An unknown item's message names that item rather than the whole set.
        if (property.value.kind != Value::Set)
            badValue(property);
        Flags flags;
        for (const QString& item : property.value.items) {
            const auto found = std::find_if(names.begin(), names.end(), [&](const auto& n) {
                return item == QLatin1String(n.first);
            });
            if (found == names.end())
                errors_.fail(property.line,
                             QStringLiteral("invalid value '%1' for %2").arg(item, property.name));
            flags |= found->second;
        }
        return flags;
    }

    // The colours are palette roles, so they follow the style's palette.
    QPalette::ColorRole color(const Property& property) const
    {
        // Only the two listed names are accepted, and each maps to a palette role, not to a fixed
        // colour.
        return choose<QPalette::ColorRole>(
            property, {{"clBtnFace", QPalette::Button}, {"clWindowText", QPalette::WindowText}});
    }

    template <class Event>
    Event handler(const Property& property) const
    {
        if (property.value.kind != Value::Name)
            badValue(property);
        const QString& name = property.value.text;
        // Only the first handler with the name is looked at. If it holds another event type the
        // load fails, as it would for OnMouseMove = Button1Click when Button1Click is a notify
        // handler.
        for (const auto& [handlerName, handler] : binding_.handlers) {
            if (handlerName != name)
                continue;
            if (const auto* event = std::get_if<Event>(&handler))
                return *event;
            errors_.fail(property.line,
                         QStringLiteral("handler '%1' does not fit %2").arg(name, property.name));
        }
        errors_.fail(property.line,
                     QStringLiteral("%1 has no handler '%2'").arg(binding_.className, name));
    }

    // ---- properties, by class

    enum FontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    // FontStyles is the QFlags type of FontStyle, which lets chooseSet build the styles from the
    // set's names.
    Q_DECLARE_FLAGS(FontStyles, FontStyle)

    bool setFontProperty(QWidget& widget, const Property& property) const
    {
        // The font is copied, changed, and written back at the end, so the other Font parts
        // already set on the widget stay.
        QFont font = widget.font();
        const QString& name = property.name;
        if (name == u"Font.Name") {
            font.setFamilies({string(property)});
        } else if (name == u"Font.Height") {
            // A negative height is the character height, which is what Qt's pixel size is;
            // a positive one would include the internal leading, which Qt cannot ask for.
            const int height = integer(property);
            // Worked example: -11 gives a pixel size of 11, while 0 or 11 are rejected.
            if (height >= 0)
                badValue(property);
            font.setPixelSize(-height);
        } else if (name == u"Font.Style") {
            const auto styles = chooseSet<FontStyles>(property, {{"fsBold", fsBold},
                                                                 {"fsItalic", fsItalic},
                                                                 {"fsUnderline", fsUnderline},
                                                                 {"fsStrikeOut", fsStrikeOut}});
            // All four styles are set or cleared, so Font.Style = [fsBold] also clears an italic
            // set earlier.
            font.setBold(styles & fsBold);
            font.setItalic(styles & fsItalic);
            font.setUnderline(styles & fsUnderline);
            font.setStrikeOut(styles & fsStrikeOut);
        } else if (name == u"Font.Charset") {
            // Qt's fonts are Unicode: a character set picks nothing here. Only known ones pass.
            choose<int>(property, {{"DEFAULT_CHARSET", 0}, {"RUSSIAN_CHARSET", 0}});
            // Returns before setFont since the font is unchanged; the call only rejects an unknown
            // name.
            return true;
        } else if (name == u"Font.Color") {
            QPalette palette = widget.palette();
            // The colour of the chosen role is copied into WindowText, so clBtnFace gives the text
            // the palette's current Button colour.
            palette.setColor(QPalette::WindowText, palette.color(color(property)));
            widget.setPalette(palette);
            return true;
        } else {
            // False lets the caller report the property as unknown for the object's class.
            return false;
        }
        widget.setFont(font);
        return true;
    }

    template <class Control>
    bool setControlProperty(Control& control, const Property& property)
    {
        // The last general link of the chain: class-specific setters, then tab properties, then
        // these, then font parts; each link hands on the names it does not know.
        const QString& name = property.name;
        if (name == u"Left")
            control.SetLeft(integer(property));
        else if (name == u"Top")
            control.SetTop(integer(property));
        else if (name == u"Width")
            control.SetWidth(size(property));
        else if (name == u"Height")
            control.SetHeight(size(property));
        else if (name == u"Visible")
            control.SetVisible(boolean(property));
        else
            return setFontProperty(control, property);
        return true;
    }

    void setTabOrder(QWidget& control, const Property& property)
    {
        // Only recorded here, grouped by the control's parent with its TabOrder value, and applied
        // in applyTabOrders once the tree is built.
        tabOrders_[control.parentWidget()].push_back({size(property), &control});
    }

    template <class Control>
    bool setTabProperty(Control& control, const Property& property)
    {
        if (property.name == u"TabStop")
            control.SetTabStop(boolean(property));
        else if (property.name == u"TabOrder")
            setTabOrder(control, property);
        else
            return setControlProperty(control, property);
        return true;
    }

    bool setProperty(TLabel& label, const Property& property)
    {
        // A label takes no TabStop or TabOrder, since it goes straight to setControlProperty.
        if (property.name == u"Caption")
            label.SetCaption(string(property));
        else if (property.name == u"AutoSize")
            label.SetAutoSize(boolean(property));
        else
            return setControlProperty(label, property);
        return true;
    }

    bool setProperty(TRadioButton& button, const Property& property)
    {
        if (property.name == u"Caption")
            button.SetCaption(string(property));
        else if (property.name == u"Checked")
            button.SetChecked(boolean(property));
        else
            return setTabProperty(button, property);
        return true;
    }

    bool setProperty(TButton& button, const Property& property)
    {
        if (property.name == u"Caption")
            button.SetCaption(string(property));
        else if (property.name == u"OnClick")
            button.OnClick = handler<TNotifyEvent>(property);
        else
            return setTabProperty(button, property);
        return true;
    }

    bool setProperty(TPanel& panel, const Property& property)
    {
        // A panel takes TabOrder but not TabStop.
        if (property.name == u"BevelOuter")
            panel.SetBevelOuter(
                choose<TPanelBevel>(property, {{"bvNone", TPanelBevel::bvNone},
                                               {"bvLowered", TPanelBevel::bvLowered},
                                               {"bvRaised", TPanelBevel::bvRaised}}));
        else if (property.name == u"TabOrder")
            setTabOrder(panel, property);
        else
            return setControlProperty(panel, property);
        return true;
    }

    bool setProperty(TSpeedButton& button, const Property& property)
    {
        // A speed button takes no tab property at all, as it skips setTabProperty.
        if (property.name == u"Caption")
            button.SetCaption(string(property));
        else if (property.name == u"OnClick")
            button.OnClick = handler<TNotifyEvent>(property);
        else if (property.name == u"OnMouseMove")
            button.OnMouseMove = handler<TMouseMoveEvent>(property);
        else
            return setControlProperty(button, property);
        return true;
    }

    bool setProperty(TForm& form, const Property& property)
    {
        const QString& name = property.name;
        // The form keeps its own list instead of setControlProperty: ClientWidth and ClientHeight,
        // with no Width, Height or Visible, and anything else falls to font parts.
        if (name == u"Caption")
            form.SetCaption(string(property));
        else if (name == u"Left")
            form.SetLeft(integer(property));
        else if (name == u"Top")
            form.SetTop(integer(property));
        else if (name == u"ClientWidth")
            form.SetClientWidth(size(property));
        else if (name == u"ClientHeight")
            form.SetClientHeight(size(property));
        else if (name == u"BorderStyle")
            form.SetBorderStyle(
                choose<TFormBorderStyle>(property, {{"bsSizeable", TFormBorderStyle::bsSizeable},
                                                    {"bsSingle", TFormBorderStyle::bsSingle}}));
        else if (name == u"BorderIcons")
            form.SetBorderIcons(chooseSet<TBorderIcons>(property, {{"biSystemMenu", biSystemMenu},
                                                                   {"biMinimize", biMinimize},
                                                                   {"biMaximize", biMaximize}}));
        else if (name == u"Color")
            form.setBackgroundRole(color(property));
        else if (name == u"PixelsPerInch" || name == u"TextHeight")
            size(property); // Qt's own high-DPI scaling keeps the layout in proportion
        else if (name == u"OnCreate")
            form.OnCreate = handler<TNotifyEvent>(property);
        else
            return setFontProperty(form, property);
        return true;
    }

    // Qt keeps one focus chain per window, made in creation order; TabOrder reorders each
    // parent's controls within it.
    void applyTabOrders()
    {
        // Controls without a TabOrder are not in any list. A stable sort keeps equal values in
        // property order, and each pair is chained, so A with 1 and B with 0 make the chain B then
        // A.
        for (auto& [parent, controls] : tabOrders_) {
            std::stable_sort(controls.begin(), controls.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 1; i < controls.size(); ++i)
                QWidget::setTabOrder(controls[i - 1].second, controls[i].second);
        }
    }

    const FormBinding& binding_;
    const Errors& errors_;
    // Every component name created so far, for the duplicate check.
    QSet<QString> names_;
    // The names that were stored in a declared field, for the check at the end of build.
    QSet<QString> bound_;
    std::map<QWidget*, std::vector<std::pair<int, QWidget*>>> tabOrders_;
};

} // namespace

// Worked example: "TForm1" gives "TFORM1".
QString formResourceName(const QString& className)
{
    return className.toUpper();
}

void loadForm(TForm& form, const FormBinding& binding)
{
    const QString name = formResourceName(binding.className);
    // Looked up in Qt's resource system under :/forms/, so the form must be embedded there.
    QFile file(QStringLiteral(":/forms/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EFormError(QStringLiteral("%1: no such form resource").arg(name).toStdString());
    loadForm(form, binding, name, file.readAll());
}

void loadForm(TForm& form, const FormBinding& binding, const QString& resourceName,
              const QByteArray& text)
{
    const Errors errors(resourceName);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(text);
    // Decoding is done once for the whole text, and the per-line pass below runs only to find the
    // line to report.
    if (decoder.hasError()) {
        // A line feed never falls inside a UTF-8 sequence, so the lines decode apart.
        const QByteArrayList lines = text.split('\n');
        int line = 1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8);
            const QString decodedLine = lineDecoder(lines[i]);
            if (lineDecoder.hasError()) {
                line = static_cast<int>(i) + 1;
                break;
            }
        }
        errors.fail(line, QStringLiteral("the resource is not UTF-8 text"));
    }
    // Build runs only on a tree that parsed entirely, so no widget is created for a resource with
    // a syntax error.
    const Object root = Parser(decoded, errors).parse();
    Builder(binding, errors).build(form, root);
}

} // namespace vcl
