// The form-resource reader: a good resource builds the form it describes and binds the
// form class's fields and handlers; a bad one stops with a message naming the resource, the
// line and the word at fault.

#include "Vcl.h"
#include "Widget.h"

#include <QTest>
#include <QWindow>

namespace {

// The form class the reader fills. Each pointer field starts null and is expected to point, after
// a load, at the component of the same name. Each handler appends its sender so tests can check
// which control fired and in what order.
class TFixture : public vcl::TForm {
public:
    vcl::TLabel* Label1 = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TRadioButton* RadioButton1 = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;

    // Senders of Button1Click in call order. Both Button1 and SpeedButton1 bind their OnClick to
    // that handler, so only the sender tells them apart.
    QList<vcl::TObject*> clicks;
    QList<vcl::TObject*> creates;
    // One OnMouseMove call as received: the sender, the shift state and the point from X and Y.
    struct Move {
        vcl::TObject* sender;
        vcl::TShiftState shift;
        QPoint at;
    };
    QList<Move> moves;

    void Button1Click(vcl::TObject* Sender) { clicks << Sender; }
    void FormCreate(vcl::TObject* Sender) { creates << Sender; }
    // bindsHandlers expects X and Y in the speed button's own coordinates: a move to (5, 6) inside
    // it arrives as (5, 6).
    void SpeedButton1MouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y)
    {
        moves.push_back({Sender, Shift, {X, Y}});
    }

    // Registers the fields and handlers by name for the reader. The error table expects a load to
    // fail in these cases: a declared field the resource lacks, a component whose class differs
    // from its field's, an unknown handler, or a handler whose signature does not fit the event it
    // is bound to.
    static vcl::FormClass<TFixture> formClass()
    {
        return vcl::FormClass<TFixture>("TFixture")
            .VCL_FIELD(TFixture, Label1)
            .VCL_FIELD(TFixture, Button1)
            .VCL_FIELD(TFixture, Panel1)
            .VCL_FIELD(TFixture, Button2)
            .VCL_FIELD(TFixture, RadioButton1)
            .VCL_FIELD(TFixture, SpeedButton1)
            .VCL_HANDLER(TFixture, Button1Click)
            .VCL_HANDLER(TFixture, FormCreate)
            .VCL_HANDLER(TFixture, SpeedButton1MouseMove);
    }
};

// The rows of the error table edit this resource by line number: line 1 is the form's
// object line, 11 Label1's, 17 Button1's, 25 Panel1's, 32 Button2's, 40 RadioButton1's,
// 48 SpeedButton1's and 57 the form's 'end'.
const char* const goodResource = R"(object Fixture: TFixture
  Left = 30
  Top = 40
  Caption = 'It''s = ''it'''
  ClientWidth = 240
  ClientHeight = 160
  BorderStyle = bsSingle
  BorderIcons = [biSystemMenu, biMinimize]
  Font.Height = -11
  OnCreate = FormCreate
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'Вокринта'
    Font.Height = -27
  end
  object Button1: TButton
    Left = 8
    Top = 48
    Width = 75
    Height = 25
    Caption = 'Ответить'
    OnClick = Button1Click
  end
  object Panel1: TPanel
    Left = 96
    Top = 48
    Width = 136
    Height = 100
    BevelOuter = bvNone
    Visible = False
    object Button2: TButton
      Left = 4
      Top = 4
      Width = 75
      Height = 25
      Caption = 'Ну ладно'
    end
  end
  object RadioButton1: TRadioButton
    Left = 8
    Top = 80
    Width = 40
    Height = 17
    Caption = '1'
    Checked = True
  end
  object SpeedButton1: TSpeedButton
    Left = 8
    Top = 104
    Width = 57
    Height = 25
    Caption = 'Да'
    OnClick = Button1Click
    OnMouseMove = SpeedButton1MouseMove
  end
end
)";

// Splitting the text on '\n' gives 58 pieces for its 57 lines, the last one empty. Dropping that
// piece makes list index i hold resource line i + 1, which every edit helper relies on.
QByteArrayList goodLines()
{
    QByteArrayList lines = QByteArray(goodResource).split('\n');
    lines.removeLast(); // after the final newline
    return lines;
}

// Puts back the final newline, so an edited resource ends the way goodResource does unless a test
// chops it off.
QByteArray joined(const QByteArrayList& lines)
{
    return lines.join('\n') + '\n';
}

// The good resource with line `number` replaced by `text` (which may hold several lines).
QByteArray edited(int number, const QByteArray& text)
{
    QByteArrayList lines = goodLines();
    // A text with embedded newlines takes the place of one element. Lines after it then sit one
    // line later in the loaded text, although the helper's numbers refer to the unedited resource.
    lines[number - 1] = text;
    return joined(lines);
}

// The good resource with `text` put in before line `number`.
QByteArray inserted(int number, const QByteArray& text)
{
    QByteArrayList lines = goodLines();
    // Inserting at index number - 1 makes the text become line number. With 57 elements,
    // inserted(58, …) appends after the form's 'end'.
    lines.insert(number - 1, text);
    return joined(lines);
}

// The good resource without lines `first` to `last`.
QByteArray removed(int first, int last)
{
    QByteArrayList lines = goodLines();
    // Removes last - first + 1 elements. For example, removed(48, 56) drops 9 lines,
    // SpeedButton1's object line through its 'end'.
    lines.remove(first - 1, last - first + 1);
    return joined(lines);
}

// "TFIXTURE" is the resource name that prefixes every error message in the table, as in
// "TFIXTURE:12: …".
void load(TFixture& form, const QByteArray& text)
{
    vcl::loadForm(form, TFixture::formClass().bind(form), "TFIXTURE", text.toStdString());
}

using vcl::qt::widget;

// The centre of `control` in its window's coordinates.
QPoint centreIn(const vcl::TControl* control)
{
    // QTest clicks on the QWindow take window coordinates, so the widget's centre is mapped up
    // through its parents to the top-level widget.
    const QWidget* w = widget(control);
    return w->mapTo(w->window(), w->rect().center());
}

// Built from the control's own properties rather than its widget, so the checks compare the values
// the reader set.
QRect geometry(const vcl::TControl* control)
{
    return QRect(control->Left(), control->Top(), control->Width(), control->Height());
}

} // namespace

// Covers rejection with exact messages, the built tree and properties, and handler binding.
class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    void badResource_data();
    void badResource();
    void noEmbeddedResource();

    void buildsTheForm_data();
    void buildsTheForm();
    void bindsHandlers();
    void takesItsBasesProperties();
};

// Each row pairs a resource with the exact message expected, in the form "NAME:line: text". Line
// numbers refer to the resource as loaded, after the edit.
void ReaderTest::badResource_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    // ---- syntax
    QTest::newRow("empty resource")
        << QByteArray() << "TFIXTURE:1: expected 'object', found the end of the resource";
    QTest::newRow("first line not an object")
        << edited(1, "form Fixture: TFixture") << "TFIXTURE:1: expected 'object', found 'form'";
    // A bare name and a name followed by a value both report the missing '=' after the name.
    QTest::newRow("property name alone, no '='")
        << edited(12, "    Left") << "TFIXTURE:12: expected '=' after 'Left'";
    QTest::newRow("value without '='")
        << edited(12, "    Left 8") << "TFIXTURE:12: expected '=' after 'Left'";
    QTest::newRow("property name starting with a digit")
        << edited(12, "    1Left = 8") << "TFIXTURE:12: expected a property name, found '1Left'";
    QTest::newRow("empty part in a dotted name")
        << edited(15, "    Font..Height = -27")
        << "TFIXTURE:15: expected a property name, found 'Font..Height'";
    QTest::newRow("nothing after '='")
        << edited(12, "    Left =") << "TFIXTURE:12: expected a value after '='";
    QTest::newRow("unterminated string")
        << edited(14, "    Caption = 'Вокринта") << "TFIXTURE:14: unterminated string 'Вокринта";
    // A doubled quote is an escaped quote inside the string, not its end, so the string is still
    // open at the end of the line.
    QTest::newRow("string closed by a doubled quote only")
        << edited(14, "    Caption = 'Вокринта''")
        << "TFIXTURE:14: unterminated string 'Вокринта''";
    QTest::newRow("text after a string") << edited(14, "    Caption = 'Вокринта' x")
                                         << "TFIXTURE:14: unexpected 'x' after the string";
    QTest::newRow("letters in a number")
        << edited(20, "    Width = 75px") << "TFIXTURE:20: '75px' is not a whole number";
    // Eleven digits overflow int and fail as "not a whole number". By contrast, 2147483647 parses
    // and is then rejected by the range check further down.
    QTest::newRow("number too large for an int")
        << edited(12, "    Left = 99999999999")
        << "TFIXTURE:12: '99999999999' is not a whole number";
    QTest::newRow("set without ']'")
        << edited(8, "  BorderIcons = [biSystemMenu, biMinimize")
        << "TFIXTURE:8: expected ']' to close [biSystemMenu, biMinimize";
    QTest::newRow("object line without ':'")
        << edited(11, "  object Label1 TLabel") << "TFIXTURE:11: expected ':' after 'Label1'";
    QTest::newRow("object line with a name only")
        << edited(11, "  object Label1") << "TFIXTURE:11: expected ':' after 'Label1'";
    QTest::newRow("form's 'end' missing, newline at the end")
        << removed(57, 57)
        << "TFIXTURE:56: expected 'end' for 'Fixture', found the end of the resource";
    QTest::newRow("form's 'end' missing, no newline at the end")
        << removed(57, 57).chopped(1)
        << "TFIXTURE:56: expected 'end' for 'Fixture', found the end of the resource";
    QTest::newRow("text after the form's 'end'")
        << inserted(58, "object Label9: TLabel")
        << "TFIXTURE:58: unexpected 'object' after the form's 'end'";
    QTest::newRow("bytes that are not UTF-8")
        << edited(14, "    Caption = '\xff\xfe'") << "TFIXTURE:14: the resource is not UTF-8 text";

    // ---- classes and properties
    QTest::newRow("unknown class")
        << edited(11, "  object Label1: TMemo") << "TFIXTURE:11: unknown class 'TMemo'";
    QTest::newRow("unknown property of the form")
        << edited(9, "  Font.Size = 8") << "TFIXTURE:9: unknown property 'Font.Size' of TFixture";
    QTest::newRow("OnClick on a label") << inserted(16, "    OnClick = Button1Click")
                                        << "TFIXTURE:16: unknown property 'OnClick' of TLabel";
    QTest::newRow("Checked on a button") << inserted(24, "    Checked = True")
                                         << "TFIXTURE:24: unknown property 'Checked' of TButton";
    // The form is sized by its client area and shown by Show: it withholds these of its
    // base's properties.
    QTest::newRow("Width on the form")
        << inserted(2, "  Width = 240") << "TFIXTURE:2: unknown property 'Width' of TFixture";
    QTest::newRow("Visible on the form")
        << inserted(2, "  Visible = True") << "TFIXTURE:2: unknown property 'Visible' of TFixture";
    QTest::newRow("TabStop on a panel, which never takes the focus")
        << inserted(31, "    TabStop = True") << "TFIXTURE:31: unknown property 'TabStop' of TPanel";
    QTest::newRow("border style bsDialog")
        << edited(7, "  BorderStyle = bsDialog")
        << "TFIXTURE:7: invalid value 'bsDialog' for BorderStyle";
    QTest::newRow("Visible = Maybe")
        << edited(31, "    Visible = Maybe") << "TFIXTURE:31: invalid value 'Maybe' for Visible";
    // The message quotes the token as written, quotes included, hence ''75''.
    QTest::newRow("string where a number is wanted")
        << edited(20, "    Width = '75'") << "TFIXTURE:20: invalid value ''75'' for Width";
    QTest::newRow("negative width")
        << edited(20, "    Width = -75") << "TFIXTURE:20: invalid value '-75' for Width";
    QTest::newRow("positive Font.Height")
        << edited(15, "    Font.Height = 27") << "TFIXTURE:15: invalid value '27' for Font.Height";
    QTest::newRow("unknown name in a set") << edited(8, "  BorderIcons = [biSystemMenu, biHelp]")
                                           << "TFIXTURE:8: invalid value 'biHelp' for BorderIcons";
    QTest::newRow("a name where a set is wanted")
        << edited(8, "  BorderIcons = biSystemMenu")
        << "TFIXTURE:8: invalid value 'biSystemMenu' for BorderIcons";

    // ---- the form class
    QTest::newRow("root of another form class")
        << edited(1, "object Fixture: TForm1")
        << "TFIXTURE:1: expected the form class 'TFixture', found 'TForm1'";
    QTest::newRow("declared component missing")
        << removed(48, 56)
        << "TFIXTURE:1: TFixture declares 'SpeedButton1', which the resource lacks";
    QTest::newRow("declared component inside the panel missing")
        << removed(32, 38) << "TFIXTURE:1: TFixture declares 'Button2', which the resource lacks";
    QTest::newRow("component of another class than its field")
        << edited(17, "  object Button1: TSpeedButton")
        << "TFIXTURE:17: 'Button1' is a TSpeedButton, which is not the class TFixture declares";
    QTest::newRow("binding to a handler the form lacks")
        << edited(23, "    OnClick = Button9Click")
        << "TFIXTURE:23: TFixture has no handler 'Button9Click'";
    QTest::newRow("OnMouseMove bound to a notify handler")
        << edited(55, "    OnMouseMove = Button1Click")
        << "TFIXTURE:55: handler 'Button1Click' does not fit OnMouseMove";
    QTest::newRow("OnClick bound to a mouse-move handler")
        << edited(54, "    OnClick = SpeedButton1MouseMove")
        << "TFIXTURE:54: handler 'SpeedButton1MouseMove' does not fit OnClick";
    QTest::newRow("object inside a button") << inserted(24, "    object Label9: TLabel\n    end")
                                            << "TFIXTURE:24: a TButton cannot hold 'Label9'";
    QTest::newRow("second component of the same name")
        << inserted(57, "  object Label1: TLabel\n  end")
        << "TFIXTURE:57: a second component named 'Label1'";
    QTest::newRow("same name at another level")
        << inserted(39, "    object Button1: TButton\n    end")
        << "TFIXTURE:39: a second component named 'Button1'";

    // ---- bounds: what both ports can hold, and what a reader can take
    QTest::newRow("the form's Left past 16 bits")
        << edited(2, "  Left = 2147483647")
        << "TFIXTURE:2: '2147483647' for Left is outside -32768 to 32767";
    QTest::newRow("the form's Top below 16 bits")
        << edited(3, "  Top = -32769") << "TFIXTURE:3: '-32769' for Top is outside -32768 to 32767";
    QTest::newRow("a client width past 16 bits")
        << edited(5, "  ClientWidth = 2147483647")
        << "TFIXTURE:5: '2147483647' for ClientWidth is outside 0 to 32767";
    QTest::newRow("a control's Width one past 16 bits")
        << edited(20, "    Width = 32768")
        << "TFIXTURE:20: '32768' for Width is outside 0 to 32767";
    QTest::newRow("a control's Left past 16 bits")
        << edited(18, "    Left = 40000")
        << "TFIXTURE:18: '40000' for Left is outside -32768 to 32767";
    // The smallest int parses as a number and then fails the range check. Zero, on the next row,
    // is reported as an invalid value instead.
    QTest::newRow("the smallest int for Font.Height")
        << edited(15, "    Font.Height = -2147483648")
        << "TFIXTURE:15: '-2147483648' for Font.Height is outside -1000 to -1";
    QTest::newRow("a character height past 1000 pixels")
        << edited(9, "  Font.Height = -1001")
        << "TFIXTURE:9: '-1001' for Font.Height is outside -1000 to -1";
    QTest::newRow("Font.Height = 0")
        << edited(9, "  Font.Height = 0") << "TFIXTURE:9: invalid value '0' for Font.Height";
    // The reader is expected to report the NUL and not to stop reading at it.
    QTest::newRow("a NUL after a number") << edited(2, QByteArray("  Left = 8") + '\0' + "garbage")
                                          << "TFIXTURE:2: the control character U+0000 in the text";
    QTest::newRow("a NUL in a caption")
        << edited(14, QByteArray("    Caption = 'Вок") + '\0' + "ринта'")
        << "TFIXTURE:14: the control character U+0000 in the text";
    // The offending word is cut to 40 characters and then an ellipsis: the opening quote plus 39
    // x's. The row for a long property name shows 40 X's for the same reason.
    QTest::newRow("a caption past the longest string")
        << edited(14, "    Caption = '" + QByteArray(5000, 'x') + "'")
        << "TFIXTURE:14: a string longer than 4096 bytes: '" + QString(39, u'x') + u'…';
    QTest::newRow("a resource past the largest")
        << inserted(14, QByteArray(60 * 1024 * 1024, ' '))
        << "TFIXTURE:14: the resource is larger than 1048576 bytes";
    QTest::newRow("objects nested past the deepest") << [] {
        QByteArray nested;
        for (int level = 0; level < 40; ++level)
            nested += "    object P" + QByteArray::number(level) + ": TPanel\n";
        for (int level = 0; level < 40; ++level)
            nested += "    end\n";
        // Drops the last newline because joined already puts one between this element and the next
        // line; keeping it would add a blank line.
        nested.chop(1);
        return inserted(39, nested);
    }() << "TFIXTURE:69: objects nested deeper than 32 levels";
    QTest::newRow("a long unknown property is cut in the message")
        << inserted(12, "    " + QByteArray(100000, 'X') + " = 1")
        << "TFIXTURE:12: unknown property '" + QString(40, u'X') + "…' of TLabel";
}

// Only vcl::EFormError counts as the expected failure. A load that succeeds reaches QFAIL, and any
// other exception escapes and fails the test.
void ReaderTest::badResource()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    TFixture form;
    try {
        load(form, text);
    } catch (const vcl::EFormError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
        return;
    }
    QFAIL("the resource loaded");
}

// The overload without a name and text looks for an embedded resource. Its message carries the
// resource name but no line number.
void ReaderTest::noEmbeddedResource()
{
    // This program embeds no form of class TFixture.
    TFixture form;
    try {
        // No text is passed, so the name the reader looks up is not the "TFIXTURE" string passed
        // elsewhere in this file.
        vcl::loadForm(form, TFixture::formClass().bind(form));
    } catch (const vcl::EFormError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("TFIXTURE: no such form resource"));
        return;
    }
    QFAIL("a form loaded");
}

// The same resource in three line-ending conventions must build the same form and give the same
// line counts.
void ReaderTest::buildsTheForm_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("line feeds") << QByteArray(goodResource);
    QTest::newRow("carriage return and line feed")
        << QByteArray(goodResource).replace("\n", "\r\n");
    QTest::newRow("carriage returns alone") << QByteArray(goodResource).replace("\n", "\r");
}

void ReaderTest::buildsTheForm()
{
    QFETCH(QByteArray, text);

    TFixture form;
    load(form, text);

    // Every field holds the component of its name, in its place in the tree.
    QCOMPARE(form.Name(), vcl::String("Fixture"));
    QCOMPARE(form.Label1, form.FindComponent("Label1"));
    QCOMPARE(form.Button1, form.FindComponent("Button1"));
    QCOMPARE(form.Panel1, form.FindComponent("Panel1"));
    QCOMPARE(form.Button2, form.FindComponent("Button2"));
    QCOMPARE(form.RadioButton1, form.FindComponent("RadioButton1"));
    QCOMPARE(form.SpeedButton1, form.FindComponent("SpeedButton1"));
    // Every top-level control has the form as its parent, both as a VCL control and as a Qt
    // widget.
    for (const vcl::TControl* control : std::initializer_list<const vcl::TControl*>{
             form.Label1, form.Button1, form.Panel1, form.RadioButton1, form.SpeedButton1}) {
        QCOMPARE(control->Parent(), &form);
        QCOMPARE(widget(control)->parentWidget(), widget(&form));
    }
    // Button2 is parented to Panel1, both as a control and as a widget.
    QCOMPARE(form.Button2->Parent(), form.Panel1);
    QCOMPARE(widget(form.Button2)->parentWidget(), widget(form.Panel1));

    // The form's own properties; the caption has doubled quotes and an '='.
    QCOMPARE(form.Caption(), vcl::String("It's = 'it'"));
    QCOMPARE(form.ClientWidth(), 240);
    QCOMPARE(form.ClientHeight(), 160);
    QCOMPARE(form.BorderStyle(), vcl::TFormBorderStyle::bsSingle);
    QCOMPARE(form.BorderIcons(), vcl::biSystemMenu | vcl::biMinimize);
    // Font.Height = -11 in the resource gives a pixel size of 11: the negative height is taken as
    // a pixel size.
    QCOMPARE(widget(&form)->font().pixelSize(), 11);
    QVERIFY(form.OnCreate);

    QCOMPARE(form.Label1->Caption(), vcl::String("Вокринта"));
    QCOMPARE(widget(form.Label1)->font().pixelSize(), 27);
    QCOMPARE(widget(form.Label1)->pos(), QPoint(8, 8));
    // The resource gives Label1 no Width or Height, so its widget is sized to its size hint.
    QCOMPARE(widget(form.Label1)->size(), widget(form.Label1)->sizeHint());

    QCOMPARE(geometry(form.Button1), QRect(8, 48, 75, 25));
    QCOMPARE(form.Button1->Caption(), vcl::String("Ответить"));
    QVERIFY(form.Button1->OnClick);
    // A control without a font of its own takes the form's.
    QCOMPARE(widget(form.Button1)->font().pixelSize(), 11);

    QCOMPARE(geometry(form.Panel1), QRect(96, 48, 136, 100));
    QCOMPARE(form.Panel1->BevelOuter(), vcl::TPanelBevel::bvNone);
    // Panel1 is hidden but Button2 still reports Visible: the property is the control's own flag,
    // not whether it shows on screen.
    QVERIFY(!form.Panel1->Visible());
    QVERIFY(form.Button2->Visible());
    QCOMPARE(geometry(form.Button2), QRect(4, 4, 75, 25));
    QCOMPARE(form.Button2->Caption(), vcl::String("Ну ладно"));
    // Button2 has no OnClick line, so its event stays unbound.
    QVERIFY(!form.Button2->OnClick);

    QVERIFY(form.RadioButton1->Checked());
    QCOMPARE(form.RadioButton1->Caption(), vcl::String("1"));
    QCOMPARE(geometry(form.SpeedButton1), QRect(8, 104, 57, 25));
    QCOMPARE(form.SpeedButton1->Caption(), vcl::String("Да"));
}

// Fires the bound handlers through the real widgets and checks the senders and coordinates they
// receive.
void ReaderTest::bindsHandlers()
{
    TFixture form;
    load(form, goodResource);

    // Loading alone does not fire OnCreate: after this call creates holds exactly one entry.
    form.DoCreate();
    QCOMPARE(form.creates, QList<vcl::TObject*>{&form});

    form.Show();
    // Synthetic mouse events are sent only after the window is exposed, so they reach a mapped
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(widget(&form)));
    QWindow* window = widget(&form)->windowHandle();

    QTest::mouseClick(window, Qt::LeftButton, {}, centreIn(form.Button1));
    QCOMPARE(form.clicks, QList<vcl::TObject*>{form.Button1});

    // (5, 6) inside SpeedButton1, mapped to form coordinates, is what the mouse-move handler is
    // expected to get back.
    const QPoint inButton = widget(form.SpeedButton1)->mapTo(widget(&form), QPoint(5, 6));
    // Moving 30 pixels up first puts the pointer outside SpeedButton1, which is 25 pixels high.
    // The next move then enters it, and clearing the list drops anything the first move recorded.
    QTest::mouseMove(window, inButton - QPoint(0, 30));
    form.moves.clear();
    QTest::mouseMove(window, inButton);
    // One move into the button gives exactly one OnMouseMove call.
    QCOMPARE(form.moves.size(), 1);
    QCOMPARE(form.moves[0].sender, form.SpeedButton1);
    QCOMPARE(form.moves[0].at, QPoint(5, 6));

    // SpeedButton1 shares Button1Click, so the second entry must have the speed button as its
    // sender.
    QTest::mouseClick(window, Qt::LeftButton, {}, inButton);
    QCOMPARE(form.clicks, (QList<vcl::TObject*>{form.Button1, form.SpeedButton1}));
}

void ReaderTest::takesItsBasesProperties()
{
    // Enabled is every control's and TabStop every windowed control's: a label, a speed
    // button and a push button take them as they take their own.
    QByteArrayList lines = goodLines();
    lines.insert(48, "    Enabled = False"); // SpeedButton1
    lines.insert(17, "    TabStop = False"); // Button1
    lines.insert(11, "    Enabled = False"); // Label1
    TFixture form;
    load(form, joined(lines));

    QVERIFY(!form.Label1->Enabled());
    QVERIFY(!form.SpeedButton1->Enabled());
    // Only TabStop was changed on Button1; Enabled keeps its default.
    QVERIFY(form.Button1->Enabled());
    QVERIFY(!form.Button1->TabStop());
    QVERIFY(form.Button2->TabStop());
    // TabStop = False leaves the button focusable by a click but not by the Tab key.
    QCOMPARE(widget(form.Button1)->focusPolicy(), Qt::ClickFocus);
}

// Builds the QApplication and runs every private slot of ReaderTest, with each _data slot feeding
// its test.
QTEST_MAIN(ReaderTest)

#include "reader_test.moc"
