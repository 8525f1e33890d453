// The forms layer at work: modal showing, the speed button's hold on the pointer, the radio
// group's keys, multi-line labels, and what happens when a handler throws.

#include "Vcl.h"
#include "Widget.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A main window with a radio group between two buttons, a second group in a panel, a label
// and a speed button. The group's resource order differs from its tab order, and the panel
// comes before the group, on purpose.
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
    vcl::TLabel* Label1 = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;

    int button1Clicks = 0;
    int button2Clicks = 0;
    int speedClicks = 0;
    struct Move {
        vcl::TShiftState shift;
        QPoint at;
    };
    QList<Move> moves;
    // Run after the handler has recorded its call.
    std::function<void()> afterButton2;
    std::function<void()> afterMove;

    void Button1Click(vcl::TObject*) { ++button1Clicks; }
    void Button2Click(vcl::TObject*)
    {
        ++button2Clicks;
        if (afterButton2)
            afterButton2();
    }
    void SpeedButton1Click(vcl::TObject*) { ++speedClicks; }
    void SpeedButton1MouseMove(vcl::TObject*, vcl::TShiftState Shift, int X, int Y)
    {
        moves.push_back({Shift, {X, Y}});
        if (afterMove)
            afterMove();
    }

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
            .VCL_FIELD(TMainFixture, Label1)
            .VCL_FIELD(TMainFixture, SpeedButton1)
            .VCL_HANDLER(TMainFixture, Button1Click)
            .VCL_HANDLER(TMainFixture, Button2Click)
            .VCL_HANDLER(TMainFixture, SpeedButton1Click)
            .VCL_HANDLER(TMainFixture, SpeedButton1MouseMove);
    }
};

const char* const mainResource = R"(object Main: TMainFixture
  Caption = 'Main'
  ClientWidth = 300
  ClientHeight = 220
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Раньше'
    TabOrder = 0
    OnClick = Button1Click
  end
  object Panel1: TPanel
    Left = 150
    Top = 8
    Width = 140
    Height = 60
    TabOrder = 6
    object RadioButton5: TRadioButton
      Left = 8
      Top = 8
      Width = 60
      Height = 17
      Caption = '16'
      Checked = True
      TabOrder = 0
    end
  end
  object RadioButton1: TRadioButton
    Left = 8
    Top = 40
    Width = 60
    Height = 17
    Caption = '1'
    Checked = True
    TabOrder = 1
  end
  object RadioButton3: TRadioButton
    Left = 8
    Top = 88
    Width = 60
    Height = 17
    Caption = '4'
    TabOrder = 3
  end
  object RadioButton2: TRadioButton
    Left = 8
    Top = 64
    Width = 60
    Height = 17
    Caption = '2'
    TabOrder = 2
  end
  object RadioButton4: TRadioButton
    Left = 8
    Top = 112
    Width = 60
    Height = 17
    Caption = '8'
    TabOrder = 4
  end
  object Button2: TButton
    Left = 8
    Top = 140
    Width = 75
    Height = 25
    Caption = 'Позже'
    TabOrder = 5
    OnClick = Button2Click
  end
  object Label1: TLabel
    Left = 150
    Top = 76
    Caption = 'Label1'
    Font.Height = -16
  end
  object SpeedButton1: TSpeedButton
    Left = 150
    Top = 180
    Width = 57
    Height = 25
    Caption = 'Да'
    OnClick = SpeedButton1Click
    OnMouseMove = SpeedButton1MouseMove
  end
end
)";

// A prompt shown modally: "Да" answers mrOk, "Нет" closes it.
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

const char* const promptResource = R"(object Prompt: TPromptFixture
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Ответ'
  ClientWidth = 204
  ClientHeight = 135
  object Label1: TLabel
    Left = 24
    Top = 32
    Caption = 'Узнать правильный ответ?'
  end
  object SpeedButton1: TSpeedButton
    Left = 40
    Top = 72
    Width = 57
    Height = 25
    Caption = 'Да'
    OnClick = YesClick
  end
  object SpeedButton2: TSpeedButton
    Left = 112
    Top = 72
    Width = 57
    Height = 25
    Caption = 'Нет'
    OnClick = NoClick
  end
end
)";

template <class Form>
std::unique_ptr<Form> loaded(const vcl::String& name, const char* resource)
{
    auto form = std::make_unique<Form>();
    vcl::loadForm(*form, Form::formClass().bind(*form), name, resource);
    return form;
}

using vcl::qt::widget;

// The window system's window of a form.
QWindow* windowOf(const vcl::TForm& form)
{
    return widget(&form)->windowHandle();
}

// Where a point of `control` is in its window, for the pointer functions taking a QWindow.
QPoint inWindow(const vcl::TControl* control, QPoint at)
{
    const QWidget* w = widget(control);
    return w->mapTo(w->window(), at);
}
QPoint centreInWindow(const vcl::TControl* control)
{
    return inWindow(control, widget(control)->rect().center());
}

void click(const vcl::TControl* control)
{
    QTest::mouseClick(widget(control)->window()->windowHandle(), Qt::LeftButton, {},
                      centreInWindow(control));
}

// The control that has the keyboard focus, or null.
vcl::TControl* focused()
{
    return vcl::qt::control(QApplication::focusWidget());
}

// What ShowModal returns when the test itself had to end a showing nothing else ended.
constexpr int stillOpen = 100;

// Shows `form` modally and, once it is on screen, runs `during` inside its loop. If the
// showing is still on after that, ends it with stillOpen. Returns what ShowModal returned.
int runModal(vcl::TForm& form, const std::function<void()>& during)
{
    QTimer::singleShot(0, widget(&form), [&form, during] {
        if (QTest::qWaitForWindowExposed(widget(&form))
            && QTest::qWaitForWindowActive(widget(&form)))
            during();
        if (form.Modal() && form.ModalResult() == vcl::mrNone)
            form.SetModalResult(stillOpen);
    });
    return form.ShowModal();
}

QMessageBox* openMessageBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

} // namespace

class VclTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modalResult_data();
    void modalResult();
    void modalBlocksTheOthers();
    void modalKeys_data();
    void modalKeys();

    void speedButtonHoldsThePointer_data();
    void speedButtonHoldsThePointer();
    void speedButtonHover();
    void speedButtonTakesNoFocus();

    void radioClickMovesTheTabStop_data();
    void radioClickMovesTheTabStop();
    void radioUncheck();
    void radioGroupsArePerParent_data();
    void radioGroupsArePerParent();
    void radioArrows_data();
    void radioArrows();
    void radioTabEntersAtTheChecked_data();
    void radioTabEntersAtTheChecked();

    void labelLines_data();
    void labelLines();

    void handlerException_data();
    void handlerException();

private:
    bool showMain();
    QString groupState() const;
    QString only(int index) const;

    std::unique_ptr<TMainFixture> main_;
    std::unique_ptr<TPromptFixture> prompt_;
};

void VclTest::init()
{
    main_ = loaded<TMainFixture>("TMAINFIXTURE", mainResource);
    prompt_ = loaded<TPromptFixture>("TPROMPTFIXTURE", promptResource);
}

void VclTest::cleanup()
{
    prompt_.reset();
    main_.reset();
}

bool VclTest::showMain()
{
    main_->Show();
    return QTest::qWaitForWindowExposed(widget(main_.get()))
           && QTest::qWaitForWindowActive(widget(main_.get()));
}

// ---- modal showing -------------------------------------------------------------------------

enum class Ending {
    ClickYes,
    ClickNo,
    SetModalResultOk,
    SetModalResultCancel,
    Close,
    WindowClosed
};

void VclTest::modalResult_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("result");

    QTest::newRow("Да's handler sets mrOk") << int(Ending::ClickYes) << int(vcl::mrOk);
    QTest::newRow("Нет's handler closes: mrCancel") << int(Ending::ClickNo) << int(vcl::mrCancel);
    QTest::newRow("queued SetModalResult(mrOk)") << int(Ending::SetModalResultOk) << int(vcl::mrOk);
    QTest::newRow("queued SetModalResult(mrCancel)")
        << int(Ending::SetModalResultCancel) << int(vcl::mrCancel);
    QTest::newRow("queued Close(): mrCancel") << int(Ending::Close) << int(vcl::mrCancel);
    QTest::newRow("window closed by the system: mrCancel")
        << int(Ending::WindowClosed) << int(vcl::mrCancel);
}

void VclTest::modalResult()
{
    QFETCH(int, ending);
    QFETCH(int, result);

    TPromptFixture& prompt = *prompt_;
    bool wasModal = false;
    const int shown = runModal(prompt, [&] {
        wasModal = prompt.Modal();
        switch (Ending(ending)) {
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
        case Ending::WindowClosed:
            windowOf(prompt)->close();
            break;
        }
    });
    QVERIFY(wasModal);
    QCOMPARE(shown, result);
    QCOMPARE(prompt.ModalResult(), result);
    QVERIFY(!prompt.Modal());
    QVERIFY(!widget(&prompt)->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // And it shows modally again, with a fresh result.
    QCOMPARE(runModal(prompt, [&] { click(prompt.SpeedButton1); }), int(vcl::mrOk));
    QVERIFY(!widget(&prompt)->isVisible());
}

void VclTest::modalBlocksTheOthers()
{
    QVERIFY(showMain());
    TMainFixture& main = *main_;
    TPromptFixture& prompt = *prompt_;

    QWidget* modalWidget = nullptr;
    int nested = -1;
    const int shown = runModal(prompt, [&] {
        modalWidget = QApplication::activeModalWidget();
        click(main.Button1);
        click(main.SpeedButton1);
        // A form already showing is not shown again.
        nested = prompt.ShowModal();
    });
    QCOMPARE(shown, stillOpen);
    QCOMPARE(modalWidget, widget(&prompt));
    QCOMPARE(main.button1Clicks, 0);
    QCOMPARE(main.speedClicks, 0);
    QCOMPARE(nested, int(vcl::mrNone));

    // Over again, the main form takes clicks.
    QVERIFY(!widget(&prompt)->isVisible());
    QTRY_VERIFY(widget(&main)->isActiveWindow());
    click(main.Button1);
    QCOMPARE(main.button1Clicks, 1);
}

void VclTest::modalKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("result");

    QTest::newRow("Alt+F4 ends it with mrCancel")
        << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier) << int(vcl::mrCancel);
    QTest::newRow("F4 alone leaves it open")
        << int(Qt::Key_F4) << Qt::KeyboardModifiers() << stillOpen;
    QTest::newRow("Escape leaves it open")
        << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << stillOpen;
    QTest::newRow("Return leaves it open")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << stillOpen;
    QTest::newRow("keypad Enter leaves it open")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << stillOpen;
}

void VclTest::modalKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, result);

    TPromptFixture& prompt = *prompt_;
    const int shown =
        runModal(prompt, [&] { QTest::keyClick(windowOf(prompt), Qt::Key(key), modifiers); });
    QCOMPARE(shown, result);
    QVERIFY(!widget(&prompt)->isVisible());
}

// ---- the speed button ----------------------------------------------------------------------

enum class Release { OverTheButton, BesideIt, OutsideTheWindow };

void VclTest::speedButtonHoldsThePointer_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("clicks");

    QTest::newRow("released over the button: a click") << int(Release::OverTheButton) << 1;
    QTest::newRow("released beside it in the window: no click") << int(Release::BesideIt) << 0;
    QTest::newRow("released outside the window: no click") << int(Release::OutsideTheWindow) << 0;
}

void VclTest::speedButtonHoldsThePointer()
{
    QFETCH(int, release);
    QFETCH(int, clicks);

    QVERIFY(showMain());
    TMainFixture& main = *main_;
    vcl::TSpeedButton* button = main.SpeedButton1;
    QWindow* window = windowOf(main);
    const QPoint origin = inWindow(button, QPoint(0, 0));

    const QPoint press = inWindow(button, QPoint(10, 10));
    QTest::mouseMove(window, press);
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QVERIFY(button->Down());
    main.moves.clear();

    // Away from the button, still in the window, then beyond the window's edge.
    const QPoint beside = inWindow(main.Button2, QPoint(5, 5));
    const QPoint outside(-40, -30);
    QPoint last;
    switch (Release(release)) {
    case Release::OverTheButton:
        last = inWindow(button, QPoint(30, 12));
        break;
    case Release::BesideIt:
        last = inWindow(main.Button1, QPoint(5, 5));
        break;
    case Release::OutsideTheWindow:
        last = QPoint(main.ClientWidth() + 50, main.ClientHeight() + 20);
        break;
    }
    const QList<QPoint> path{beside, outside, last};
    for (const QPoint& at : path)
        QTest::mouseMove(window, at);

    QCOMPARE(main.moves.size(), path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        QCOMPARE(main.moves[i].at, path[i] - origin);
        QVERIFY(main.moves[i].shift.testFlag(vcl::ssLeft));
    }
    QCOMPARE(button->Down(), Release(release) == Release::OverTheButton);

    QTest::mouseRelease(window, Qt::LeftButton, {}, last);
    QCOMPARE(main.speedClicks, clicks);
    QVERIFY(!button->Down());

    // The hold ends with the release: moves elsewhere no longer reach the button.
    const qsizetype before = main.moves.size();
    QTest::mouseMove(window, inWindow(main.Button2, QPoint(20, 10)));
    QTest::mouseMove(window, inWindow(main.Button1, QPoint(20, 10)));
    QCOMPARE(main.moves.size(), before);
}

void VclTest::speedButtonHover()
{
    QVERIFY(showMain());
    TMainFixture& main = *main_;
    vcl::TSpeedButton* button = main.SpeedButton1;
    QWindow* window = windowOf(main);

    QTest::mouseMove(window, inWindow(main.Button2, QPoint(5, 5)));
    QVERIFY(main.moves.isEmpty());
    QTest::mouseMove(window, inWindow(button, QPoint(3, 4)));
    QTest::mouseMove(window, inWindow(button, QPoint(40, 20)));
    QCOMPARE(main.moves.size(), 2);
    QCOMPARE(main.moves[0].at, QPoint(3, 4));
    QCOMPARE(main.moves[1].at, QPoint(40, 20));
    QVERIFY(!main.moves[1].shift.testFlag(vcl::ssLeft));
    QVERIFY(!button->Down());
    QCOMPARE(main.speedClicks, 0);
}

void VclTest::speedButtonTakesNoFocus()
{
    QVERIFY(showMain());
    TMainFixture& main = *main_;
    widget(main.Button2)->setFocus();
    QCOMPARE(focused(), main.Button2);

    click(main.SpeedButton1);
    QCOMPARE(main.speedClicks, 1);
    QCOMPARE(focused(), main.Button2);
    QCOMPARE(widget(main.SpeedButton1)->focusPolicy(), Qt::NoFocus);
    // Tab goes round the form without stopping at it.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(windowOf(main), Qt::Key_Tab);
        QVERIFY(focused() != main.SpeedButton1);
    }
}

// ---- the radio group -----------------------------------------------------------------------

// Which of the form's group are checked and which are tab stops, by name.
QString VclTest::groupState() const
{
    QStringList checked;
    QStringList tabStops;
    for (const vcl::TRadioButton* button : main_->group()) {
        if (button->Checked())
            checked << QString::fromStdString(button->Name());
        if (button->TabStop())
            tabStops << QString::fromStdString(button->Name());
    }
    const auto names = [](const QStringList& list) {
        return list.isEmpty() ? QStringLiteral("none") : list.join(u' ');
    };
    return QStringLiteral("checked: %1; tab stops: %2").arg(names(checked), names(tabStops));
}

// The state with only the button at `index` in tab order checked, and a tab stop.
QString VclTest::only(int index) const
{
    const QString name = QString::fromStdString(main_->group()[std::size_t(index)]->Name());
    return QStringLiteral("checked: %1; tab stops: %1").arg(name);
}

void VclTest::radioClickMovesTheTabStop_data()
{
    // Where in the 60x17 button the click lands: anywhere in its rectangle checks it, not only
    // on the indicator and the caption.
    QTest::addColumn<QPoint>("at");
    QTest::addRow("on the indicator") << QPoint(6, 8);
    QTest::addRow("on the caption") << QPoint(22, 8);
    QTest::addRow("right of the caption") << QPoint(52, 8);
    QTest::addRow("the top left corner") << QPoint(0, 0);
    QTest::addRow("the bottom right corner") << QPoint(59, 16);
}

void VclTest::radioClickMovesTheTabStop()
{
    QFETCH(QPoint, at);
    QCOMPARE(groupState(), only(0));
    QVERIFY(showMain());
    TMainFixture& main = *main_;
    QCOMPARE(QSize(main.RadioButton3->Width(), main.RadioButton3->Height()), QSize(60, 17));
    QTest::mouseClick(windowOf(main), Qt::LeftButton, {}, inWindow(main.RadioButton3, at));
    QCOMPARE(groupState(), only(2));
    QCOMPARE(focused(), main.RadioButton3);
    // A click on the checked one keeps it checked.
    QTest::mouseClick(windowOf(main), Qt::LeftButton, {},
                      inWindow(main.RadioButton3, QPoint(6, 8)));
    QCOMPARE(groupState(), only(2));
    // Just outside it, the click is not its.
    QTest::mouseClick(windowOf(main), Qt::LeftButton, {},
                      inWindow(main.RadioButton4, QPoint(60, 8)));
    QCOMPARE(groupState(), only(2));

    main.RadioButton2->SetChecked(true);
    QCOMPARE(groupState(), only(1));
}

void VclTest::radioUncheck()
{
    TMainFixture& main = *main_;
    main.RadioButton1->SetChecked(false);
    QCOMPARE(groupState(), QStringLiteral("checked: none; tab stops: none"));
    main.RadioButton4->SetChecked(true);
    QCOMPARE(groupState(), only(3));
}

enum class GroupAction { None, ClickInTheForm, FocusInTheForm, ArrowInTheForm };

void VclTest::radioGroupsArePerParent_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("checked"); // in the form's group, afterwards

    QTest::newRow("both selections survive the load") << int(GroupAction::None) << 0;
    QTest::newRow("a click in the form's group leaves the panel's")
        << int(GroupAction::ClickInTheForm) << 2;
    QTest::newRow("focus in the form's group leaves the panel's tab stop")
        << int(GroupAction::FocusInTheForm) << 0;
    QTest::newRow("an arrow in the form's group leaves the panel's")
        << int(GroupAction::ArrowInTheForm) << 1;
}

void VclTest::radioGroupsArePerParent()
{
    QFETCH(int, action);
    QFETCH(int, checked);

    QVERIFY(showMain());
    TMainFixture& main = *main_;
    switch (GroupAction(action)) {
    case GroupAction::None:
        break;
    case GroupAction::ClickInTheForm:
        QTest::mouseClick(windowOf(main), Qt::LeftButton, {},
                          inWindow(main.RadioButton3, QPoint(6, 8)));
        break;
    case GroupAction::FocusInTheForm:
        widget(main.RadioButton1)->setFocus(Qt::TabFocusReason);
        break;
    case GroupAction::ArrowInTheForm:
        widget(main.RadioButton1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(windowOf(main), Qt::Key_Down);
        break;
    }
    QCOMPARE(groupState(), only(checked));
    QVERIFY(main.RadioButton5->Checked());
    QVERIFY(main.RadioButton5->TabStop());
}

void VclTest::radioArrows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    // Indexes in tab order; RadioButton3 comes before RadioButton2 in the resource.
    QTest::newRow("Down from 1 to 2, in tab order") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("Right from 2 to 3") << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("Down from 3 to 4") << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("Down from the last wraps to the first") << 3 << int(Qt::Key_Down) << 0;
    QTest::newRow("Right from the last wraps to the first") << 3 << int(Qt::Key_Right) << 0;
    QTest::newRow("Up from 3 to 2, in tab order") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("Left from 2 to 1") << 1 << int(Qt::Key_Left) << 0;
    QTest::newRow("Up from the first wraps to the last") << 0 << int(Qt::Key_Up) << 3;
    QTest::newRow("Left from the first wraps to the last") << 0 << int(Qt::Key_Left) << 3;
}

void VclTest::radioArrows()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    QVERIFY(showMain());
    TMainFixture& main = *main_;
    const auto group = main.group();
    group[std::size_t(from)]->SetChecked(true);
    widget(group[std::size_t(from)])->setFocus(Qt::TabFocusReason);
    QCOMPARE(focused(), group[std::size_t(from)]);

    QTest::keyClick(windowOf(main), Qt::Key(key));
    QCOMPARE(focused(), group[std::size_t(to)]);
    QCOMPARE(groupState(), only(to));
}

enum class LastFocus { ClickedThenMoved, PressedAndReleasedOff };

void VclTest::radioTabEntersAtTheChecked_data()
{
    QTest::addColumn<int>("lastFocus");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("checked");

    const int clicked = int(LastFocus::ClickedThenMoved);
    const int pressed = int(LastFocus::PressedAndReleasedOff);
    QTest::newRow("Tab from before, first checked, focus last on 2") << clicked << false << 0;
    QTest::newRow("Tab from before, third checked, focus last on 2") << clicked << false << 2;
    QTest::newRow("Tab from before, last checked, focus last on 2") << clicked << false << 3;
    QTest::newRow("Shift+Tab from after, first checked, focus last on 2") << clicked << true << 0;
    QTest::newRow("Shift+Tab from after, third checked, focus last on 2") << clicked << true << 2;
    QTest::newRow("Tab from before, first checked, 3 pressed without a click")
        << pressed << false << 0;
    QTest::newRow("Shift+Tab from after, last checked, 3 pressed without a click")
        << pressed << true << 3;
}

void VclTest::radioTabEntersAtTheChecked()
{
    QFETCH(int, lastFocus);
    QFETCH(bool, backwards);
    QFETCH(int, checked);

    QVERIFY(showMain());
    TMainFixture& main = *main_;
    const auto group = main.group();
    QWindow* window = windowOf(main);
    vcl::TButton* start = backwards ? main.Button2 : main.Button1;

    if (LastFocus(lastFocus) == LastFocus::ClickedThenMoved) {
        // The focus was last in the group on the second button; the selection moves on
        // without it.
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(main.RadioButton2, QPoint(6, 8)));
        QCOMPARE(focused(), main.RadioButton2);
        widget(start)->setFocus(Qt::OtherFocusReason);
        group[std::size_t(checked)]->SetChecked(true);
    } else {
        // A press on the third button takes the focus; released off it, it checks nothing.
        group[std::size_t(checked)]->SetChecked(true);
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(main.RadioButton3, QPoint(6, 8)));
        QTest::mouseMove(window, inWindow(main.Button2, QPoint(10, 10)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(main.Button2, QPoint(10, 10)));
        QCOMPARE(focused(), main.RadioButton3);
        QCOMPARE(groupState(), only(checked));
        widget(start)->setFocus(Qt::OtherFocusReason);
    }

    if (backwards)
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(focused(), group[std::size_t(checked)]);
    QCOMPARE(groupState(), only(checked));

    // And leaving goes on past the group at once.
    if (backwards)
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(focused(), backwards ? main.Button1 : main.Button2);
}

// ---- labels --------------------------------------------------------------------------------

void VclTest::labelLines_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one line") << QStringLiteral("Ответ неправильный.")
                              << QStringList{"Ответ неправильный."};
    QTest::newRow("three lines split at carriage returns")
        << QStringLiteral("Ответ неправильный.\rДва спектрумиста не \rсмогут закрутить ")
        << QStringList{"Ответ неправильный.", "Два спектрумиста не ", "смогут закрутить "};
    QTest::newRow("trailing blanks make the widest line")
        << QStringLiteral("АМИГА\rАМИГА      ") << QStringList{"АМИГА", "АМИГА      "};
    QTest::newRow("an empty line keeps its row")
        << QStringLiteral("верх\r\rниз") << QStringList{"верх", "", "низ"};
    QTest::newRow("carriage return and line feed make one break")
        << QStringLiteral("верх\r\nниз") << QStringList{"верх", "низ"};
}

void VclTest::labelLines()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);

    QVERIFY(showMain());
    vcl::TLabel* control = main_->Label1;
    control->SetCaption(caption.toStdString());
    QCOMPARE(control->Caption(), caption.toStdString());
    QLabel* label = widget(control);

    const QFontMetrics metrics(label->font());
    QCOMPARE(label->font().pixelSize(), 16);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QCOMPARE(label->sizeHint(), QSize(widest, metrics.height() * int(lines.size())));
    QCOMPARE(label->size(), label->sizeHint());

    // Each line on its own row: ink in the middle of a row exactly when its line has text.
    // The grab shows the face under the label, so ink is what is nearer the text colour.
    const QImage image = label->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const int threshold = (qGray(label->palette().color(QPalette::WindowText).rgb())
                           + qGray(label->palette().color(QPalette::Window).rgb()))
                          / 2;
    for (int row = 0; row < lines.size(); ++row) {
        bool ink = false;
        const int top = int((row * metrics.height() + metrics.height() / 4) * ratio);
        const int bottom = int((row * metrics.height() + 3 * metrics.height() / 4) * ratio);
        for (int y = top; y < bottom && !ink; ++y) {
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < threshold;
        }
        QVERIFY2(ink == !lines[row].trimmed().isEmpty(),
                 qPrintable(QStringLiteral("row %1").arg(row)));
    }
}

// ---- exceptions ----------------------------------------------------------------------------

void VclTest::handlerException_data()
{
    QTest::addColumn<bool>("fromMove");

    QTest::newRow("thrown from a button's OnClick") << false;
    QTest::newRow("thrown from a speed button's OnMouseMove") << true;
}

void VclTest::handlerException()
{
    QFETCH(bool, fromMove);

    QVERIFY(showMain());
    TMainFixture& main = *main_;
    bool thrown = false;
    const auto boom = [&thrown] {
        if (thrown)
            return;
        thrown = true;
        throw std::runtime_error("boom");
    };
    (fromMove ? main.afterMove : main.afterButton2) = boom;

    // The message box runs its own loop inside the event that threw; this answers it.
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QMessageBox* box = openMessageBox()) {
            shownText = box->text();
            shownIcon = box->icon();
            box->done(QMessageBox::Ok);
        }
    });
    answer.start();

    QWindow* window = windowOf(main);
    if (fromMove) {
        QTest::mouseMove(window, inWindow(main.Button1, QPoint(5, 5)));
        QTest::mouseMove(window, inWindow(main.SpeedButton1, QPoint(5, 5)));
    } else {
        click(main.Button2);
    }
    QTRY_COMPARE(shownText, QStringLiteral("boom"));
    QCOMPARE(shownIcon, QMessageBox::Critical);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    answer.stop();

    // The loop goes on: the same handler runs again, and so do the others.
    QVERIFY(widget(&main)->isVisible());
    QVERIFY(!vcl::Application->Terminated());
    if (fromMove) {
        QTest::mouseMove(window, inWindow(main.SpeedButton1, QPoint(9, 9)));
        QCOMPARE(main.moves.size(), 2);
    } else {
        click(main.Button2);
        QCOMPARE(main.button2Clicks, 2);
    }
    click(main.Button1);
    QCOMPARE(main.button1Clicks, 1);
}

int main(int argc, char** argv)
{
    // The test's options are QtTest's: the application gets none.
    int applicationArgc = 1;
    char* applicationArgv[] = {argv[0], nullptr};
    vcl::TApplication application(applicationArgc, applicationArgv);
    try {
        application.Initialize();
    } catch (const vcl::EStartupError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
    VclTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "vcl_test.moc"
