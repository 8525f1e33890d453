// The look: the classic Windows style by default, and the style the user names with -style
// or QT_STYLE_OVERRIDE in its place. Started the way the program starts, with the arguments
// this test is given; VOKRINTA_EXPECTED_STYLE names the style that must result.

#include "Program.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"
#include "Widget.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    const QString expected = qEnvironmentVariable("VOKRINTA_EXPECTED_STYLE");
    vcl::TApplication application(argc, argv);
    try {
        startProgram();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL start-up: %s\n", e.what());
        return EXIT_FAILURE;
    }
    int failures = 0;
    const auto check = [&failures](bool ok, const QString& what) {
        std::printf("%s %s\n", ok ? "PASS" : "FAIL", qPrintable(what));
        failures += ok ? 0 : 1;
    };

    const QString name = QApplication::style()->name();
    check(name.compare(expected, Qt::CaseInsensitive) == 0,
          QStringLiteral("style %1 (expected %2)").arg(name, expected));
    for (vcl::TForm* form : {static_cast<vcl::TForm*>(Form1), static_cast<vcl::TForm*>(Form2)})
        check(vcl::qt::widget(form)->style() == QApplication::style(),
              QStringLiteral("%1 is drawn in the application's style")
                  .arg(QString::fromStdString(form->Name())));

    // The classic look comes with the palette of its own; another style keeps the palette Qt
    // gives it.
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    const bool classicPalette = QApplication::palette() == classic->standardPalette();
    if (expected.compare(QStringLiteral("Windows"), Qt::CaseInsensitive) == 0)
        check(classicPalette, QStringLiteral("the classic palette"));
    else
        check(!classicPalette, QStringLiteral("not the classic palette"));
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
