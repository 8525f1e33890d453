// The question window's texts are held twice: by the quiz (src/quiz/Quiz.h), and as the
// captions of its form resource (src/app/TFORM1). Each caption, as the parser reads it, must
// be its quiz text exactly, blanks at the ends included; the choices must come top to bottom
// in the quiz's order, as RadioButton1 to RadioButton5, which is how TForm1 hands them to
// quiz::verdictFor.

#include "FormParser.h"
#include "Quiz.h"
#include "tform1.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The objects of `object` and below, depth first.
void collect(const vcl::FormObject& object, std::vector<const vcl::FormObject*>& into)
{
    into.push_back(&object);
    for (const vcl::FormObject& child : object.children)
        collect(child, into);
}

std::vector<const vcl::FormObject*> objectsOf(const vcl::FormObject& form)
{
    std::vector<const vcl::FormObject*> objects;
    collect(form, objects);
    return objects;
}

const vcl::FormObject* find(const vcl::FormObject& form, std::string_view name)
{
    for (const vcl::FormObject* object : objectsOf(form)) {
        if (object->name == name)
            return object;
    }
    return nullptr;
}

const vcl::FormValue* valueOf(const vcl::FormObject& object, std::string_view property)
{
    for (const vcl::FormProperty& p : object.properties) {
        if (p.name == property)
            return &p.value;
    }
    return nullptr;
}

std::string captionOf(const vcl::FormObject& object)
{
    const vcl::FormValue* caption = valueOf(object, "Caption");
    REQUIRE_MESSAGE(caption, object.name << " has no caption");
    REQUIRE(caption->kind == vcl::FormValue::String);
    return caption->text;
}

int topOf(const vcl::FormObject& object)
{
    const vcl::FormValue* top = valueOf(object, "Top");
    REQUIRE_MESSAGE(top, object.name << " has no Top");
    REQUIRE(top->kind == vcl::FormValue::Integer);
    return top->integer;
}

} // namespace

TEST_CASE("the heading and the question are the labels' captions")
{
    const vcl::FormObject form = vcl::parseForm(tform1, "TFORM1");
    struct Row {
        std::string_view component;
        std::string_view text;
    };
    const Row rows[] = {
        {"Label1", quiz::heading},
        {"Label2", quiz::questionLine1},
        {"Label3", quiz::questionLine2},
    };
    for (const Row& row : rows) {
        INFO(row.component);
        const vcl::FormObject* label = find(form, row.component);
        REQUIRE(label);
        CHECK(label->className == "TLabel");
        CHECK(captionOf(*label) == row.text);
    }
}

TEST_CASE("the radio buttons are the choices, top to bottom, RadioButton1 to RadioButton5")
{
    const vcl::FormObject form = vcl::parseForm(tform1, "TFORM1");
    std::vector<const vcl::FormObject*> buttons;
    for (const vcl::FormObject* object : objectsOf(form)) {
        if (object->className == "TRadioButton")
            buttons.push_back(object);
    }
    REQUIRE(buttons.size() == quiz::choiceCount);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const auto* a, const auto* b) { return topOf(*a) < topOf(*b); });
    for (std::size_t i = 0; i < quiz::choiceCount; ++i) {
        INFO("choice " << i << ", " << quiz::choices[i].caption);
        CHECK(buttons[i]->name == "RadioButton" + std::to_string(i + 1));
        CHECK(captionOf(*buttons[i]) == quiz::choices[i].caption);
    }
}
