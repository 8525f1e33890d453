// What the forms layer does on Qt alone: a label's size is its text's in its Qt font, and what
// a handler throws comes up in a critical message box. The layer's behaviour on every port is
// the conformance suite's (tests/conformance/).

#include "Vcl.h"
#include "Widget.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// A window with a label in a font of its own and a button whose handler throws.
class TFixture : public vcl::TForm {
public:
    vcl::TLabel* Label1 = nullptr;
    vcl::TButton* Button1 = nullptr;

    void Button1Click(vcl::TObject*) { throw std::runtime_error("boom"); }

    static vcl::FormClass<TFixture> formClass()
    {
        return vcl::FormClass<TFixture>("TFixture")
            .VCL_FIELD(TFixture, Label1)
            .VCL_FIELD(TFixture, Button1)
            .VCL_HANDLER(TFixture, Button1Click);
    }
};

const char* const fixtureResource = R"(object Fixture: TFixture
  Caption = 'Fixture'
  ClientWidth = 300
  ClientHeight = 120
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'Label1'
    Font.Height = -16
  end
  object Button1: TButton
    Left = 8
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Кнопка'
    OnClick = Button1Click
  end
end
)";

using vcl::qt::widget;

} // namespace

class VclTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelSize_data();
    void labelSize();
    void exceptionBoxIsCritical();

private:
    bool showFixture();

    std::unique_ptr<TFixture> form_;
};

void VclTest::init()
{
    form_ = std::make_unique<TFixture>();
    vcl::loadForm(*form_, TFixture::formClass().bind(*form_), "TFIXTURE", fixtureResource);
}

void VclTest::cleanup()
{
    form_.reset();
}

bool VclTest::showFixture()
{
    form_->Show();
    return QTest::qWaitForWindowExposed(widget(form_.get()))
           && QTest::qWaitForWindowActive(widget(form_.get()));
}

void VclTest::labelSize_data()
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
}

// The widest line's advance by as many rows as there are lines, each the font's height.
void VclTest::labelSize()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);

    QVERIFY(showFixture());
    vcl::TLabel* control = form_->Label1;
    control->SetCaption(caption.toStdString());
    QLabel* label = widget(control);

    const QFontMetrics metrics(label->font());
    QCOMPARE(label->font().pixelSize(), 16);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QCOMPARE(label->sizeHint(), QSize(widest, metrics.height() * int(lines.size())));
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(QSize(control->Width(), control->Height()), label->size());
}

void VclTest::exceptionBoxIsCritical()
{
    QVERIFY(showFixture());
    // The message box runs its own loop inside the event that threw; this answers it.
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownIcon = box->icon();
            box->done(QMessageBox::Ok);
        }
    });
    answer.start();
    QWidget* button = widget(form_->Button1);
    QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(button->window(), button->rect().center()));
    QTRY_COMPARE(shownIcon, QMessageBox::Critical);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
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
