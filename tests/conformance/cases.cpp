// The forms layer's behaviour, written once for every port: each case works the suite's own
// forms (TMAINFIXTURE, TPROMPTFIXTURE) through the vcl API and the port's driver (Driver.h),
// as a user would, and reads back what the screen shows.
//
// Every case loads fresh forms; the last one makes the application's main form and ends the
// run with it.

#include "Driver.h"

#include "Port.h"
#include "Vcl.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using conformance::driver;
using conformance::Key;
using conformance::Point;
using conformance::Rect;

// A main window with a radio group between two buttons, a second group in a panel, a label,
// a speed button and a panel that covers the first buttons and the group when it shows. The
// group's resource order differs from its tab order, and the panel comes before the group,
// on purpose.
class TMainFixture : public vcl::TForm {
public:
    vcl::TButton* Button1 = nullptr;
    vcl::TRadioButton* RadioButton1 = nullptr;
    vcl::TRadioButton* RadioButton2 = nullptr;
    vcl::TRadioButton* RadioButton3 = nullptr;
    vcl::TRadioButton* RadioButton4 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TRadioButton* RadioButton5 = nullptr;
    vcl::TRadioButton* RadioButton6 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;
    vcl::TPanel* Panel2 = nullptr;
    vcl::TButton* Button3 = nullptr;

    int button1Clicks = 0;
    int button2Clicks = 0;
    int button3Clicks = 0;
    int speedClicks = 0;
    struct Move {
        vcl::TShiftState shift;
        Point at;
    };
    std::vector<Move> moves;
    // Run after the handler has counted its call.
    std::function<void()> afterButton2;
    std::function<void()> afterMove;

    void Button1Click(vcl::TObject*) { ++button1Clicks; }
    void Button2Click(vcl::TObject*)
    {
        ++button2Clicks;
        if (afterButton2)
            afterButton2();
    }
    void Button3Click(vcl::TObject*) { ++button3Clicks; }
    void SpeedButton1Click(vcl::TObject*) { ++speedClicks; }
    void SpeedButton1MouseMove(vcl::TObject*, vcl::TShiftState Shift, int X, int Y)
    {
        moves.push_back({Shift, {X, Y}});
        if (afterMove)
            afterMove();
    }

    // The form's group in tab order.
    std::array<vcl::TRadioButton*, 4> group() const
    {
        return {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    }

    static vcl::FormClass<TMainFixture> formClass()
    {
        return vcl::FormClass<TMainFixture>("TMainFixture")
            .VCL_FIELD(TMainFixture, Button1)
            .VCL_FIELD(TMainFixture, RadioButton1)
            .VCL_FIELD(TMainFixture, RadioButton2)
            .VCL_FIELD(TMainFixture, RadioButton3)
            .VCL_FIELD(TMainFixture, RadioButton4)
            .VCL_FIELD(TMainFixture, Button2)
            .VCL_FIELD(TMainFixture, Panel1)
            .VCL_FIELD(TMainFixture, RadioButton5)
            .VCL_FIELD(TMainFixture, RadioButton6)
            .VCL_FIELD(TMainFixture, Label1)
            .VCL_FIELD(TMainFixture, SpeedButton1)
            .VCL_FIELD(TMainFixture, Panel2)
            .VCL_FIELD(TMainFixture, Button3)
            .VCL_HANDLER(TMainFixture, Button1Click)
            .VCL_HANDLER(TMainFixture, Button2Click)
            .VCL_HANDLER(TMainFixture, Button3Click)
            .VCL_HANDLER(TMainFixture, SpeedButton1Click)
            .VCL_HANDLER(TMainFixture, SpeedButton1MouseMove);
    }
};

// A prompt with no default and no cancel button: «Да» answers mrOk, «Нет» closes it.
class TPromptFixture : public vcl::TForm {
public:
    vcl::TLabel* Label1 = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;
    vcl::TSpeedButton* SpeedButton2 = nullptr;

    void YesClick(vcl::TObject*) { SetModalResult(vcl::mrOk); }
    void NoClick(vcl::TObject*) { Close(); }

    static vcl::FormClass<TPromptFixture> formClass()
    {
        return vcl::FormClass<TPromptFixture>("TPromptFixture")
            .VCL_FIELD(TPromptFixture, Label1)
            .VCL_FIELD(TPromptFixture, SpeedButton1)
            .VCL_FIELD(TPromptFixture, SpeedButton2)
            .VCL_HANDLER(TPromptFixture, YesClick)
            .VCL_HANDLER(TPromptFixture, NoClick);
    }
};

template <class Form>
std::unique_ptr<Form> loaded()
{
    auto form = std::make_unique<Form>();
    vcl::loadForm(*form, Form::formClass().bind(*form));
    return form;
}

// Both forms, fresh for each case.
struct Forms {
    std::unique_ptr<TMainFixture> mainForm = loaded<TMainFixture>();
    std::unique_ptr<TPromptFixture> promptForm = loaded<TPromptFixture>();
    TMainFixture& main = *mainForm;
    TPromptFixture& prompt = *promptForm;
};

// A point of the main form where nothing lies.
constexpr Point blank{260, 120};

bool show(vcl::TForm& form)
{
    form.Show();
    return driver().onScreen(form);
}

// Where a point of `control` (in its own coordinates) is in its form's client area.
Point inForm(const vcl::TControl* control, Point at)
{
    for (const vcl::TControl* c = control; c->Parent(); c = c->Parent()) {
        at.x += c->Left();
        at.y += c->Top();
    }
    return at;
}

Point centre(const vcl::TControl* control)
{
    return inForm(control, {control->Width() / 2, control->Height() / 2});
}

vcl::TForm& formOf(vcl::TControl* control)
{
    vcl::TControl* c = control;
    while (c->Parent())
        c = c->Parent();
    return static_cast<vcl::TForm&>(*c);
}

// The pointer moved to a point of the form, pressed and released there.
void click(vcl::TForm& form, Point at)
{
    driver().move(form, at);
    driver().press(form, at);
    driver().release(form, at);
}

void click(vcl::TControl* control, Point at)
{
    click(formOf(control), inForm(control, at));
}

void click(vcl::TControl* control)
{
    click(formOf(control), centre(control));
}

// A press on the control released away from it, on the form's blank spot: a control that
// takes the focus takes it, and nothing is clicked.
void pressOff(vcl::TControl* control)
{
    vcl::TForm& form = formOf(control);
    driver().move(form, centre(control));
    driver().press(form, centre(control));
    driver().move(form, blank);
    driver().release(form, blank);
}

// What ShowModal returns when the case had to end a showing that nothing else ended.
constexpr int stillOpen = 100;

// Shows `form` modally and, once it is on the screen, runs `during` inside its loop; if the
// showing is still on after that, ends it with stillOpen. Returns what ShowModal returned.
int runModal(vcl::TForm& form, const std::function<void()>& during)
{
    driver().inLoop([&form, during] {
        if (driver().onScreen(form))
            during();
        if (form.Modal() && form.ModalResult() == vcl::mrNone)
            form.SetModalResult(stillOpen);
    });
    return form.ShowModal();
}

// Which of the form's group are checked and which are tab stops, by name.
std::string groupState(const TMainFixture& main)
{
    std::string checked;
    std::string stops;
    for (const vcl::TRadioButton* button : main.group()) {
        if (button->Checked())
            checked += (checked.empty() ? "" : " ") + button->Name();
        if (button->TabStop())
            stops += (stops.empty() ? "" : " ") + button->Name();
    }
    return "checked: " + (checked.empty() ? "none" : checked)
           + "; tab stops: " + (stops.empty() ? "none" : stops);
}

// The state with only the group's button at `index` checked, and the only tab stop.
std::string only(const TMainFixture& main, int index)
{
    const std::string name = main.group()[static_cast<std::size_t>(index)]->Name();
    return "checked: " + name + "; tab stops: " + name;
}

std::string nameOf(const vcl::TControl* control)
{
    return control ? control->Name() : std::string("nothing");
}

// The focus, by name, for messages that say where it went instead.
std::string focusName()
{
    return nameOf(driver().focus());
}

Rect laidOut(const vcl::TControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

} // namespace

namespace conformance {
doctest::String toString(const Rect& r)
{
    return (std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width)
            + "x" + std::to_string(r.height))
        .c_str();
}
} // namespace conformance

// ---- sizes and places ----------------------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "forms show their laid-out client areas and controls their places")
{
    REQUIRE(show(main));
    REQUIRE(show(prompt));
    struct FormRow {
        vcl::TForm* form;
        int width;
        int height;
    };
    for (const FormRow& row : {FormRow{&main, 300, 240}, FormRow{&prompt, 204, 135}}) {
        INFO(row.form->Name());
        CHECK(row.form->ClientWidth() == row.width);
        CHECK(row.form->ClientHeight() == row.height);
        CHECK(driver().place(*row.form) == Rect{0, 0, row.width, row.height});
    }
    struct Row {
        const vcl::TControl* control;
        Rect at; // in its parent
    };
    const Row rows[] = {
        {main.Button1, {8, 8, 75, 25}},
        {main.RadioButton1, {8, 40, 60, 17}},
        {main.RadioButton3, {8, 88, 60, 17}},
        {main.Button2, {8, 140, 75, 25}},
        {main.Panel1, {150, 8, 140, 60}},
        {main.RadioButton5, {8, 8, 60, 17}}, // in the panel
        {main.RadioButton6, {8, 34, 60, 17}},
        {main.SpeedButton1, {150, 180, 57, 25}},
        {prompt.SpeedButton1, {40, 72, 57, 25}},
        {prompt.SpeedButton2, {112, 72, 57, 25}},
    };
    for (const Row& row : rows) {
        INFO(row.control->Name());
        CHECK(laidOut(*row.control) == row.at);
        CHECK(driver().place(*row.control) == row.at);
    }
    // A label lies at its place with its text's size.
    for (const vcl::TLabel* label : {main.Label1, prompt.Label1}) {
        INFO(label->Name());
        CHECK(label->Width() > 0);
        CHECK(label->Height() > 0);
        CHECK(driver().place(*label) == laidOut(*label));
    }

    // Moved and resized, a control is where it is told to be.
    main.SpeedButton1->SetLeft(20);
    main.SpeedButton1->SetTop(200);
    main.Button2->SetWidth(90);
    main.Button2->SetHeight(30);
    CHECK(driver().place(*main.SpeedButton1) == Rect{20, 200, 57, 25});
    CHECK(driver().place(*main.Button2) == Rect{8, 140, 90, 30});
    // So is a form's client area, shown.
    main.SetClientWidth(320);
    main.SetClientHeight(250);
    CHECK(driver().place(main) == Rect{0, 0, 320, 250});
    CHECK(main.ClientWidth() == 320);
    CHECK(main.ClientHeight() == 250);
}

// ---- labels --------------------------------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "a label shows one row a line, unwrapped, blanks kept, and sizes to it")
{
    REQUIRE(show(main));
    vcl::TLabel* label = main.Label1;
    // What a place read back may be off by, each way, where the screen's pixels are not the
    // layout's.
    const int slack = driver().scale() == 1.0 ? 0 : 1;

    // One row of the font, and the widths of lines alone, to compare with.
    const auto sizeOf = [label](const std::string& caption) {
        label->SetCaption(caption);
        return driver().place(*label);
    };
    const int row = sizeOf("Ответ").height;
    REQUIRE(row > 0);

    struct Case {
        const char* name;
        const char* caption;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one line", "Ответ неправильный.", {"Ответ неправильный."}},
        {"three lines split at carriage returns",
         "Ответ неправильный.\rДва спектрумиста не \rсмогут закрутить ",
         {"Ответ неправильный.", "Два спектрумиста не ", "смогут закрутить "}},
        {"lines split at line feeds", "верх\nсередина\nниз", {"верх", "середина", "низ"}},
        {"carriage return and line feed make one break", "верх\r\nниз", {"верх", "низ"}},
        {"line feed and carriage return make two", "верх\n\rниз", {"верх", "", "низ"}},
        {"a break at the end leaves an empty last row", "верх\r", {"верх", ""}},
        {"trailing blanks make the widest line", "АМИГА\rАМИГА      ", {"АМИГА", "АМИГА      "}},
        {"an empty line keeps its row", "верх\r\rниз", {"верх", "", "низ"}},
        {"a line of blanks keeps its row", "верх\r   \rниз", {"верх", "   ", "низ"}},
        {"a line wider than the form is not wrapped",
         "спектрумисты, закручивающие лампочку, 4-х битные",
         {"спектрумисты, закручивающие лампочку, 4-х битные"}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        // The widest line alone.
        int widest = 0;
        for (const std::string& line : c.lines)
            widest = std::max(widest, line.empty() ? 0 : sizeOf(line).width);

        label->SetCaption(c.caption);
        CHECK(label->Caption() == c.caption);
        CHECK(label->Lines() == c.lines);
        const Rect at = driver().place(*label);
        CHECK(at == laidOut(*label));
        CHECK(at.left == 150);
        CHECK(at.top == 76);
        const int rows = static_cast<int>(c.lines.size());
        CHECK(std::abs(at.height - rows * row) <= slack * rows);
        CHECK(std::abs(at.width - widest) <= slack);

        // Each line on its own row: ink in the middle of a row exactly when its line has
        // more than blanks.
        for (int r = 0; r < rows; ++r) {
            INFO("row " << r);
            const Rect middle{0, r * at.height / rows + at.height / rows / 4, at.width,
                              at.height / rows / 2};
            const std::string& line = c.lines[static_cast<std::size_t>(r)];
            CHECK(driver().ink(*label, middle)
                  == (line.find_first_not_of(' ') != std::string::npos));
        }
    }
    // A line's trailing blanks widen it.
    CHECK(sizeOf("АМИГА      ").width > sizeOf("АМИГА").width);
    CHECK(sizeOf("А").width < sizeOf("АМИГА").width);
    // The label wider than the form: nothing cuts it to the client area.
    CHECK(sizeOf("спектрумисты, закручивающие лампочку, 4-х битные").width > 300 - 150);

    // With AutoSize off the label keeps its size; on again, it takes its text's.
    const Rect one = sizeOf("Ответ");
    label->SetAutoSize(false);
    label->SetCaption("верх\rсередина\rниз, и ещё немного текста");
    CHECK(driver().place(*label) == one);
    CHECK(laidOut(*label) == one);
    label->SetAutoSize(true);
    CHECK(std::abs(driver().place(*label).height - 3 * row) <= 3 * slack);
    CHECK(driver().place(*label).width > one.width);

    // In a larger font, the rows are taller and the lines wider, and the label follows.
    const Rect before = driver().place(*label);
    label->SetFontHeight(-24);
    const Rect larger = driver().place(*label);
    CHECK(larger == laidOut(*label));
    CHECK(larger.width > before.width);
    CHECK(larger.height > before.height);
    const int largerRow = sizeOf("Ответ").height;
    CHECK(largerRow > row);
    label->SetCaption("верх\rсередина\rниз, и ещё немного текста");
    CHECK(std::abs(driver().place(*label).height - 3 * largerRow) <= 3 * slack);
}

// ---- tab order and the radio group ---------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "Tab and Shift+Tab go round the form in tab order, panels included")
{
    REQUIRE(show(main));
    pressOff(main.Button1);
    REQUIRE(driver().focus() == main.Button1);
    CHECK(main.button1Clicks == 0);
    // The group's tab stop is its checked button; the panel's group has its own.
    const std::vector<const vcl::TControl*> round{main.RadioButton1, main.Button2,
                                                  main.RadioButton5, main.Button1};
    for (const vcl::TControl* next : round) {
        driver().key(Key::Tab);
        CHECK_MESSAGE(driver().focus() == next, "on " << focusName());
    }
    for (auto it = round.rbegin() + 1; it != round.rend(); ++it) {
        driver().key(Key::ShiftTab);
        CHECK_MESSAGE(driver().focus() == *it, "on " << focusName());
    }
    driver().key(Key::ShiftTab);
    CHECK_MESSAGE(driver().focus() == main.Button1, "on " << focusName());
}

TEST_CASE_FIXTURE(Forms, "only the checked radio button is a tab stop, and a click moves it")
{
    CHECK(groupState(main) == only(main, 0));
    CHECK(main.RadioButton5->Checked());
    CHECK(main.RadioButton5->TabStop());

    // Unchecked by the program, the group has no tab stop; checked, the button is the one.
    main.RadioButton1->SetChecked(false);
    CHECK(groupState(main) == "checked: none; tab stops: none");
    main.RadioButton4->SetChecked(true);
    CHECK(groupState(main) == only(main, 3));
    main.RadioButton2->SetChecked(true);
    CHECK(groupState(main) == only(main, 1));
    main.RadioButton1->SetChecked(true);

    REQUIRE(show(main));
    // Anywhere in the 60x17 rectangle, not only on the indicator and the caption.
    struct Case {
        const char* name;
        Point at;
    };
    const Case cases[] = {
        {"on the indicator", {6, 8}},          {"on the caption", {22, 8}},
        {"right of the caption", {52, 8}},     {"the top left corner", {0, 0}},
        {"the bottom right corner", {59, 16}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        main.RadioButton1->SetChecked(true);
        click(main.RadioButton3, c.at);
        CHECK(groupState(main) == only(main, 2));
        CHECK_MESSAGE(driver().focus() == main.RadioButton3, "on " << focusName());
    }
    // A click on the checked one keeps it checked; just outside a button, the click is not its.
    click(main.RadioButton3, {6, 8});
    CHECK(groupState(main) == only(main, 2));
    click(main.RadioButton4, {60, 8});
    CHECK(groupState(main) == only(main, 2));
}

TEST_CASE("the arrow keys move the check round the group in tab order, wrapping at the ends")
{
    struct Case {
        const char* name;
        int from; // in the group's tab order; RadioButton3 comes before RadioButton2 in the
                  // resource
        Key key;
        int to;
    };
    const Case cases[] = {
        {"Down from 1 to 2, in tab order", 0, Key::Down, 1},
        {"Right from 2 to 3", 1, Key::Right, 2},
        {"Down from 3 to 4", 2, Key::Down, 3},
        {"Down from the last wraps to the first", 3, Key::Down, 0},
        {"Right from the last wraps to the first", 3, Key::Right, 0},
        {"Up from 3 to 2, in tab order", 2, Key::Up, 1},
        {"Left from 2 to 1", 1, Key::Left, 0},
        {"Up from the first wraps to the last", 0, Key::Up, 3},
        {"Left from the first wraps to the last", 0, Key::Left, 3},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        const auto group = main.group();
        click(group[static_cast<std::size_t>(c.from)]);
        REQUIRE(driver().focus() == group[static_cast<std::size_t>(c.from)]);
        driver().key(c.key);
        CHECK_MESSAGE(driver().focus() == group[static_cast<std::size_t>(c.to)],
                      "on " << focusName());
        CHECK(groupState(main) == only(main, c.to));
        CHECK(main.RadioButton5->Checked());
    }
}

TEST_CASE("Tab enters the radio group at its checked button, wherever the focus last was in it")
{
    enum class LastFocus { ClickedThenMoved, PressedAndReleasedOff };
    struct Case {
        const char* name;
        LastFocus lastFocus;
        bool backwards;
        int checked;
    };
    const Case cases[] = {
        {"Tab from before, first checked, focus last on 2", LastFocus::ClickedThenMoved, false, 0},
        {"Tab from before, third checked, focus last on 2", LastFocus::ClickedThenMoved, false, 2},
        {"Tab from before, last checked, focus last on 2", LastFocus::ClickedThenMoved, false, 3},
        {"Shift+Tab from after, first checked, focus last on 2", LastFocus::ClickedThenMoved, true,
         0},
        {"Shift+Tab from after, third checked, focus last on 2", LastFocus::ClickedThenMoved, true,
         2},
        {"Tab from before, first checked, 3 pressed without a click",
         LastFocus::PressedAndReleasedOff, false, 0},
        {"Shift+Tab from after, last checked, 3 pressed without a click",
         LastFocus::PressedAndReleasedOff, true, 3},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        const auto group = main.group();
        vcl::TButton* start = c.backwards ? main.Button2 : main.Button1;
        vcl::TRadioButton* checked = group[static_cast<std::size_t>(c.checked)];

        if (c.lastFocus == LastFocus::ClickedThenMoved) {
            // The focus was last in the group on the second button; the selection moves on
            // without it.
            click(main.RadioButton2);
            CHECK(driver().focus() == main.RadioButton2);
            pressOff(start);
            checked->SetChecked(true);
        } else {
            // A press on the third button takes the focus; released off it, it checks nothing.
            checked->SetChecked(true);
            driver().move(main, centre(main.RadioButton3));
            driver().press(main, centre(main.RadioButton3));
            driver().move(main, centre(main.Button2));
            driver().release(main, centre(main.Button2));
            CHECK_MESSAGE(driver().focus() == main.RadioButton3, "on " << focusName());
            CHECK(groupState(main) == only(main, c.checked));
            CHECK(main.button2Clicks == 0);
            pressOff(start);
        }
        REQUIRE(driver().focus() == start);

        driver().key(c.backwards ? Key::ShiftTab : Key::Tab);
        CHECK_MESSAGE(driver().focus() == checked, "on " << focusName());
        CHECK(groupState(main) == only(main, c.checked));
        // And leaving goes on past the group at once.
        driver().key(c.backwards ? Key::ShiftTab : Key::Tab);
        CHECK_MESSAGE(driver().focus() == (c.backwards ? main.Button1 : main.Button2),
                      "on " << focusName());
    }
}

TEST_CASE("the radio groups are per parent: the form's group leaves the panel's alone")
{
    enum class Action { None, Click, Tab, Arrow };
    struct Case {
        const char* name;
        Action action;
        int checked; // in the form's group, afterwards
    };
    const Case cases[] = {
        {"both selections survive the load", Action::None, 0},
        {"a click in the form's group", Action::Click, 2},
        {"the focus in the form's group", Action::Tab, 0},
        {"an arrow in the form's group", Action::Arrow, 1},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        switch (c.action) {
        case Action::None:
            break;
        case Action::Click:
            click(main.RadioButton3);
            break;
        case Action::Tab:
        case Action::Arrow:
            pressOff(main.Button1);
            driver().key(Key::Tab);
            CHECK(driver().focus() == main.RadioButton1);
            if (c.action == Action::Arrow)
                driver().key(Key::Down);
            break;
        }
        CHECK(groupState(main) == only(main, c.checked));
        CHECK(main.RadioButton5->Checked());
        CHECK(main.RadioButton5->TabStop());
        CHECK_FALSE(main.RadioButton6->Checked());
        CHECK_FALSE(main.RadioButton6->TabStop());
    }
}

TEST_CASE("the panel's own group: Tab enters it at its checked button, the arrows go round it "
          "alone")
{
    struct Case {
        const char* name;
        bool secondChecked; // before the arrow
        Key key;
        bool secondAfter;
    };
    const Case cases[] = {
        {"Down from the first to the second", false, Key::Down, true},
        {"Down from the last wraps to the first", true, Key::Down, false},
        {"Up from the first wraps to the last", false, Key::Up, true},
        {"Left from the last to the first", true, Key::Left, false},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        vcl::TRadioButton* from = c.secondChecked ? main.RadioButton6 : main.RadioButton5;
        vcl::TRadioButton* to = c.secondAfter ? main.RadioButton6 : main.RadioButton5;
        from->SetChecked(true);
        CHECK_FALSE((c.secondChecked ? main.RadioButton5 : main.RadioButton6)->TabStop());
        pressOff(main.Button2);
        driver().key(Key::Tab);
        REQUIRE_MESSAGE(driver().focus() == from, "on " << focusName());
        driver().key(c.key);
        CHECK_MESSAGE(driver().focus() == to, "on " << focusName());
        CHECK(to->Checked());
        CHECK(to->TabStop());
        CHECK_FALSE(from->Checked());
        CHECK_FALSE(from->TabStop());
        CHECK(groupState(main) == only(main, 0));
        // And Tab leaves the panel for the form's first control.
        driver().key(Key::Tab);
        CHECK_MESSAGE(driver().focus() == main.Button1, "on " << focusName());
    }
}

// ---- buttons and keys ----------------------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "Enter and Space click the focused button; Esc does nothing")
{
    REQUIRE(show(main));
    pressOff(main.Button1);
    REQUIRE(driver().focus() == main.Button1);
    driver().key(Key::Enter);
    CHECK(main.button1Clicks == 1);
    driver().key(Key::Space);
    CHECK(main.button1Clicks == 2);
    driver().key(Key::KeypadEnter);
    CHECK(main.button1Clicks == 3);
    driver().key(Key::Escape);
    CHECK(main.button1Clicks == 3);
    CHECK(driver().focus() == main.Button1);
    // On a radio button, Enter and Esc click nothing and move nothing.
    click(main.RadioButton3);
    driver().key(Key::Enter);
    driver().key(Key::Escape);
    CHECK(main.button1Clicks == 3);
    CHECK(main.button2Clicks == 0);
    CHECK(driver().focus() == main.RadioButton3);
    CHECK(groupState(main) == only(main, 2));
    CHECK(driver().shown(main));
}

// ---- panels --------------------------------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "a panel hides what lies under it from the pointer, not from the keyboard")
{
    REQUIRE(show(main));
    pressOff(main.Button2);
    REQUIRE(driver().focus() == main.Button2);
    main.Panel2->SetVisible(true);
    CHECK(main.Panel2->Visible());
    CHECK(driver().place(*main.Panel2) == Rect{0, 0, 140, 172});
    // The focus stays on the covered button, and what is covered stays enabled.
    CHECK_MESSAGE(driver().focus() == main.Button2, "on " << focusName());
    for (const vcl::TControl* covered : {static_cast<const vcl::TControl*>(main.Button1),
                                         static_cast<const vcl::TControl*>(main.RadioButton1),
                                         static_cast<const vcl::TControl*>(main.RadioButton3),
                                         static_cast<const vcl::TControl*>(main.Button2)}) {
        INFO(covered->Name());
        CHECK(covered->Enabled());
        CHECK(covered->Visible());
    }

    // The pointer finds the panel: a click where a covered control lies reaches none.
    click(main, centre(main.Button1));
    click(main, centre(main.RadioButton3));
    CHECK(main.button1Clicks == 0);
    CHECK(groupState(main) == only(main, 0));
    click(main.Button3);
    CHECK(main.button3Clicks == 1);

    // The keyboard goes round everything, the covered controls with the panel's, in tab order.
    pressOff(main.Button3);
    REQUIRE(driver().focus() == main.Button3);
    const std::vector<const vcl::TControl*> round{main.Button1, main.RadioButton1, main.Button2,
                                                  main.RadioButton5, main.Button3};
    for (const vcl::TControl* next : round) {
        driver().key(Key::Tab);
        CHECK_MESSAGE(driver().focus() == next, "on " << focusName());
    }
    // And it works them: Space clicks a covered button, an arrow moves the covered group's
    // check.
    driver().key(Key::Tab);
    REQUIRE(driver().focus() == main.Button1);
    driver().key(Key::Space);
    CHECK(main.button1Clicks == 1);
    driver().key(Key::Tab);
    driver().key(Key::Down);
    CHECK(groupState(main) == only(main, 1));
    CHECK(driver().focus() == main.RadioButton2);
    driver().key(Key::Tab);
    driver().key(Key::Enter);
    CHECK(main.button2Clicks == 1);

    // Hidden with the focus in it, the panel hands the focus to the form's first tab stop.
    pressOff(main.Button3);
    main.Panel2->SetVisible(false);
    CHECK_MESSAGE(driver().focus() == main.Button1, "on " << focusName());
    click(main.Button1);
    CHECK(main.button1Clicks == 2);
}

// ---- modal showing -------------------------------------------------------------------------

TEST_CASE("ShowModal returns the result the showing ended with, and the form shows again")
{
    enum class Ending {
        ClickYes,
        ClickNo,
        SetModalResultOk,
        SetModalResultCancel,
        Close,
        CloseBox,
        AltF4
    };
    struct Case {
        const char* name;
        Ending ending;
        int result;
    };
    const Case cases[] = {
        {"«Да»'s handler sets mrOk", Ending::ClickYes, vcl::mrOk},
        {"«Нет»'s handler closes it: mrCancel", Ending::ClickNo, vcl::mrCancel},
        {"SetModalResult(mrOk)", Ending::SetModalResultOk, vcl::mrOk},
        {"SetModalResult(mrCancel)", Ending::SetModalResultCancel, vcl::mrCancel},
        {"Close(): mrCancel", Ending::Close, vcl::mrCancel},
        {"the close box: mrCancel", Ending::CloseBox, vcl::mrCancel},
        {"Alt+F4: mrCancel", Ending::AltF4, vcl::mrCancel},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        if (c.ending == Ending::AltF4 && !driver().hasKey(Key::AltF4)) {
            MESSAGE("no Alt+F4 for a program on " << std::string(driver().name())
                                                  << ": that ending is not tested");
            continue;
        }
        Forms forms;
        TPromptFixture& prompt = forms.prompt;
        bool wasModal = false;
        bool wasActive = false;
        const int shown = runModal(prompt, [&] {
            wasModal = prompt.Modal();
            wasActive = driver().active(prompt) && driver().takesInput(prompt);
            switch (c.ending) {
            case Ending::ClickYes:
                click(prompt.SpeedButton1);
                break;
            case Ending::ClickNo:
                click(prompt.SpeedButton2);
                break;
            case Ending::SetModalResultOk:
                prompt.SetModalResult(vcl::mrOk);
                break;
            case Ending::SetModalResultCancel:
                prompt.SetModalResult(vcl::mrCancel);
                break;
            case Ending::Close:
                prompt.Close();
                break;
            case Ending::CloseBox:
                driver().closeBox(prompt);
                break;
            case Ending::AltF4:
                driver().key(Key::AltF4);
                break;
            }
        });
        CHECK(wasModal);
        CHECK(wasActive);
        CHECK(shown == c.result);
        CHECK(prompt.ModalResult() == c.result);
        CHECK_FALSE(prompt.Modal());
        CHECK_FALSE(driver().shown(prompt));
        CHECK_FALSE(vcl::Application->Terminated());

        // And it shows modally again, with a fresh result.
        CHECK(runModal(prompt, [&] { click(prompt.SpeedButton1); }) == vcl::mrOk);
        CHECK_FALSE(driver().shown(prompt));
    }
}

TEST_CASE("a showing ended from inside another's ends once the inner one is over")
{
    // The outer form's result is set from the inner showing's loop: when the inner one
    // ends, the outer loop sees its result and ends too, with no other input.
    Forms forms;
    int inner = stillOpen;
    const int outer = runModal(forms.main, [&] {
        inner = runModal(forms.prompt, [&] {
            forms.main.SetModalResult(vcl::mrOk);
            forms.prompt.Close();
        });
    });
    CHECK(inner == vcl::mrCancel);
    CHECK(outer == vcl::mrOk);
    CHECK_FALSE(forms.main.Modal());
    CHECK_FALSE(driver().shown(forms.prompt));
}

TEST_CASE("no key closes a modal prompt with no default or cancel button, or gives a speed button the focus")
{
    struct Case {
        const char* name;
        Key key;
    };
    const Case cases[] = {
        {"Enter", Key::Enter},       {"keypad Enter", Key::KeypadEnter},
        {"Esc", Key::Escape},        {"Space", Key::Space},
        {"F4 alone", Key::F4},       {"Tab", Key::Tab},
        {"Shift+Tab", Key::ShiftTab}, {"Up", Key::Up},
        {"Down", Key::Down},         {"Left", Key::Left},
        {"Right", Key::Right},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TPromptFixture& prompt = forms.prompt;
        bool open = false;
        vcl::TControl* focus = nullptr;
        const int shown = runModal(prompt, [&] {
            driver().key(c.key);
            driver().key(c.key);
            open = driver().shown(prompt) && prompt.Modal() && prompt.ModalResult() == vcl::mrNone;
            focus = driver().focus();
        });
        CHECK(shown == stillOpen);
        CHECK(open);
        // The speed buttons never took the focus, nor have it at the next opening.
        CHECK_MESSAGE(focus != prompt.SpeedButton1, "on " << nameOf(focus));
        CHECK_MESSAGE(focus != prompt.SpeedButton2, "on " << nameOf(focus));
        CHECK_FALSE(driver().shown(prompt));
        vcl::TControl* again = nullptr;
        CHECK(runModal(prompt, [&] { again = driver().focus(); }) == stillOpen);
        CHECK_MESSAGE(again != prompt.SpeedButton1, "on " << nameOf(again));
        CHECK_MESSAGE(again != prompt.SpeedButton2, "on " << nameOf(again));
    }
}

TEST_CASE_FIXTURE(Forms, "while a form is shown modally the others take no input")
{
    REQUIRE(show(main));
    bool mainTookInput = true;
    bool promptTookInput = false;
    int nested = -1;
    bool heldDown = false;
    bool downOff = true;
    bool stillModal = false;
    const int shown = runModal(prompt, [&] {
        mainTookInput = driver().takesInput(main);
        promptTookInput = driver().takesInput(prompt) && driver().active(prompt);
        click(main.Button1);
        click(main.RadioButton3);
        driver().move(main, centre(main.SpeedButton1));
        click(main.SpeedButton1);
        // A form that is showing is not shown again.
        nested = prompt.ShowModal();
        // The prompt's own speed button, pressed, holds the pointer when it leaves; released
        // off it, it clicks nothing, and the showing goes on.
        vcl::TSpeedButton* no = prompt.SpeedButton2;
        driver().move(prompt, centre(no));
        driver().press(prompt, centre(no));
        heldDown = no->Down();
        driver().move(prompt, {-30, -20});
        downOff = no->Down();
        driver().release(prompt, {-30, -20});
        stillModal = prompt.Modal() && prompt.ModalResult() == vcl::mrNone;
    });
    CHECK(shown == stillOpen);
    CHECK_FALSE(mainTookInput);
    CHECK(promptTookInput);
    CHECK(main.button1Clicks == 0);
    CHECK(main.speedClicks == 0);
    CHECK(main.moves.empty());
    CHECK(groupState(main) == only(main, 0));
    CHECK(nested == vcl::mrNone);
    CHECK(heldDown);
    CHECK_FALSE(downOff);
    CHECK(stillModal);

    // Over again, the main form is active and takes input.
    CHECK_FALSE(driver().shown(prompt));
    CHECK(driver().onScreen(main));
    CHECK(driver().takesInput(main));
    click(main.Button1);
    CHECK(main.button1Clicks == 1);

    // A form shown without being modal is not shown modally either.
    REQUIRE(show(prompt));
    CHECK(prompt.ShowModal() == vcl::mrNone);
    CHECK_FALSE(prompt.Modal());
    CHECK(driver().shown(prompt));
    CHECK(driver().takesInput(main));
    prompt.Close();
    CHECK_FALSE(driver().shown(prompt));
    CHECK_FALSE(vcl::Application->Terminated());
}

// ---- the speed button ----------------------------------------------------------------------

TEST_CASE_FIXTURE(Forms, "a speed button never takes the focus")
{
    REQUIRE(show(main));
    pressOff(main.Button2);
    REQUIRE(driver().focus() == main.Button2);
    click(main.SpeedButton1);
    CHECK(main.speedClicks == 1);
    CHECK_MESSAGE(driver().focus() == main.Button2, "on " << focusName());
    // Tab goes round the form without stopping at it.
    for (int i = 0; i < 6; ++i) {
        driver().key(Key::Tab);
        CHECK(driver().focus() != main.SpeedButton1);
        CHECK(driver().focus() != nullptr);
    }
}

TEST_CASE_FIXTURE(Forms, "every move over a speed button reaches OnMouseMove, in its coordinates")
{
    REQUIRE(show(main));
    vcl::TSpeedButton* button = main.SpeedButton1;
    driver().move(main, inForm(main.Button2, {6, 6}));
    CHECK(main.moves.empty());
    const Point path[] = {{4, 4}, {40, 20}, {2, 12}, {56, 24}};
    for (const Point at : path)
        driver().move(main, inForm(button, at));
    REQUIRE(main.moves.size() == std::size(path));
    for (std::size_t i = 0; i < std::size(path); ++i) {
        INFO("move " << i);
        CHECK(main.moves[i].at.x == path[i].x);
        CHECK(main.moves[i].at.y == path[i].y);
        CHECK_FALSE(main.moves[i].shift.testFlag(vcl::ssLeft));
    }
    CHECK_FALSE(button->Down());
    CHECK(main.speedClicks == 0);
    // Off it, moves no longer reach it.
    driver().move(main, blank);
    driver().move(main, inForm(main.Button1, {6, 6}));
    CHECK(main.moves.size() == std::size(path));
}

TEST_CASE("while a press that began on a speed button is held, every move reaches it")
{
    enum class Release { OverTheButton, BesideIt, OutsideTheWindow };
    struct Case {
        const char* name;
        Release release;
        int clicks;
    };
    const Case cases[] = {
        {"released over the button: a click", Release::OverTheButton, 1},
        {"released beside it in the window: no click", Release::BesideIt, 0},
        {"released outside the window: no click", Release::OutsideTheWindow, 0},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        vcl::TSpeedButton* button = main.SpeedButton1;
        const Point origin = inForm(button, {0, 0});

        const Point press = inForm(button, {10, 10});
        driver().move(main, press);
        driver().press(main, press);
        CHECK(button->Down());
        main.moves.clear();

        // Away from the button, still in the window, then beyond the window's edge.
        Point last;
        switch (c.release) {
        case Release::OverTheButton:
            last = inForm(button, {30, 12});
            break;
        case Release::BesideIt:
            last = inForm(main.Button1, {6, 6});
            break;
        case Release::OutsideTheWindow:
            last = {main.ClientWidth() + 50, main.ClientHeight() + 20};
            break;
        }
        const Point path[] = {inForm(main.Button2, {6, 6}), {-40, -30}, last};
        for (const Point at : path)
            driver().move(main, at);
        REQUIRE(main.moves.size() == std::size(path));
        for (std::size_t i = 0; i < std::size(path); ++i) {
            INFO("move " << i);
            CHECK(main.moves[i].at.x == path[i].x - origin.x);
            CHECK(main.moves[i].at.y == path[i].y - origin.y);
            CHECK(main.moves[i].shift.testFlag(vcl::ssLeft));
        }
        CHECK(button->Down() == (c.release == Release::OverTheButton));
        CHECK(main.button1Clicks == 0);
        CHECK(main.button2Clicks == 0);

        driver().release(main, last);
        CHECK(main.speedClicks == c.clicks);
        CHECK_FALSE(button->Down());

        // The hold ends with the release: moves elsewhere no longer reach the button.
        const std::size_t before = main.moves.size();
        driver().move(main, inForm(main.Button2, {20, 10}));
        driver().move(main, inForm(main.Button1, {20, 10}));
        CHECK(main.moves.size() == before);
    }
}

TEST_CASE("a finger's tap on a speed button moves the pointer there before it presses")
{
    // The button jumps away on the first move over it, as «Да» does.
    struct Case {
        const char* name;
        bool pointerThere;
        int movesBefore; // reaching the button before the press
        bool pressed;
    };
    const Case cases[] = {
        {"the pointer elsewhere: the move comes first, and the press finds the form", false, 1,
         false},
        {"the pointer already there: no move, and the press finds the button", true, 0, true},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        vcl::TSpeedButton* button = main.SpeedButton1;
        const Point at = inForm(button, {28, 12});
        driver().move(main, c.pointerThere ? at : blank);
        main.moves.clear();
        bool jumped = false;
        main.afterMove = [&] {
            if (!jumped) {
                jumped = true;
                button->SetLeft(230);
                button->SetTop(20);
            }
        };
        if (!driver().tap(main, at)) {
            MESSAGE("no touch input on " << std::string(driver().name())
                                         << ": the tap is not tested");
            return;
        }
        // Only a press that found the button clicks it.
        CHECK(static_cast<int>(main.moves.size()) == c.movesBefore);
        if (c.movesBefore > 0) {
            REQUIRE_FALSE(main.moves.empty());
            CHECK_FALSE(main.moves.front().shift.testFlag(vcl::ssLeft));
            CHECK(jumped);
            CHECK(driver().place(*button) == Rect{230, 20, 57, 25});
        } else {
            CHECK(main.moves.empty());
            CHECK(driver().place(*button) == Rect{150, 180, 57, 25});
        }
        CHECK(main.speedClicks == (c.pressed ? 1 : 0));
        CHECK_FALSE(button->Down());
    }
}

// ---- exceptions ----------------------------------------------------------------------------

TEST_CASE("what a handler throws is shown in a message box, and the loop goes on")
{
    struct Case {
        const char* name;
        bool fromMove;
    };
    const Case cases[] = {
        {"thrown from a button's OnClick", false},
        {"thrown from a speed button's OnMouseMove", true},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Forms forms;
        TMainFixture& main = forms.main;
        REQUIRE(show(main));
        bool thrown = false;
        const auto boom = [&thrown] {
            if (thrown)
                return;
            thrown = true;
            throw std::runtime_error("сбой «boom»");
        };
        (c.fromMove ? main.afterMove : main.afterButton2) = boom;

        // The box, titled with the application's name, runs its own loop inside the event
        // that threw: read it there, and answer it.
        vcl::Application->SetTitle("Проверка форм");
        std::optional<conformance::Message> shown;
        driver().inLoop([&] {
            shown = driver().messageBox();
            if (shown)
                driver().dismissMessageBox();
        });
        if (c.fromMove) {
            driver().move(main, inForm(main.Button1, {6, 6}));
            driver().move(main, inForm(main.SpeedButton1, {6, 6}));
        } else {
            click(main.Button2);
        }
        REQUIRE(thrown);
        REQUIRE(shown);
        CHECK(shown->text == "сбой «boom»");
        CHECK(shown->title == "Проверка форм");
        CHECK_FALSE(driver().messageBox());

        // The loop goes on: the same handler runs again, and so do the others.
        CHECK(driver().shown(main));
        CHECK(driver().takesInput(main));
        CHECK_FALSE(vcl::Application->Terminated());
        if (c.fromMove) {
            driver().move(main, inForm(main.SpeedButton1, {10, 10}));
            CHECK(main.moves.size() == 2);
        } else {
            click(main.Button2);
            CHECK(main.button2Clicks == 2);
        }
        click(main.Button1);
        CHECK(main.button1Clicks == 1);
    }
}

// ---- the end of the run --------------------------------------------------------------------

// Last: the run ends here.
// The height a port that scales the layout itself gives a font (Port.h), with a measure of
// the sample's width as a face might give it: one that grows with its height exactly, and one
// whose hinting widens it at 42 pixels, as the comic face's does.
TEST_CASE("a scaled font's height grows no faster than the layout, nor its text")
{
    const auto linear = [](int height) { return 13 * std::abs(height); };
    const auto hintedAt42 = [](int height) {
        return 13 * std::abs(height) + (std::abs(height) == 42 ? 20 : 0);
    };
    struct Case {
        const char* name;
        int height;
        int dpi;
        std::function<int(int)> width;
        int expected;
    };
    const Case cases[] = {
        {"unscaled", -21, 96, linear, -21},
        {"a quarter more, rounded toward zero", -21, 120, linear, -26},
        {"half a pixel is not rounded up", -21, 144, linear, -31},
        {"twice", -21, 192, linear, -42},
        {"a cell height keeps its sign", 30, 144, linear, 45},
        {"a pixel lower where the hinting widens the text", -21, 192, hintedAt42, -41},
        {"hinting at a size the scale does not reach", -21, 144, hintedAt42, -31},
        {"never below a pixel", -1, 72, linear, -1},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        int measured = 0;
        const int height = vcl::port::scaledFontHeight(c.height, c.dpi, [&](int at) {
            ++measured;
            // Asked in the layout's sign.
            CHECK((at < 0) == (c.height < 0));
            return c.width(at);
        });
        CHECK(height == c.expected);
        if (c.dpi == 96)
            CHECK(measured == 0);
    }
    // The sample has the layouts' letters: Cyrillic and Latin, both cases.
    const vcl::String& sample = vcl::port::fontSample();
    for (const char* letters : {"Я", "я", "W", "w", "4"})
        CHECK(sample.find(letters) != vcl::String::npos);
}

TEST_CASE("closing the main form ends Run with status 0")
{
    TMainFixture* main = nullptr;
    vcl::Application->CreateForm(main);
    REQUIRE(main != nullptr);
    REQUIRE(vcl::Application->MainForm() == main);
    CHECK(main->Caption() == "Главная");
    driver().inLoop([main] {
        if (driver().onScreen(*main))
            driver().closeBox(*main);
        else
            main->Close();
    });
    CHECK(vcl::Application->Run() == 0);
    CHECK(vcl::Application->Terminated());
    CHECK_FALSE(driver().shown(*main));
}
