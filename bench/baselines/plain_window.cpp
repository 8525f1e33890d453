// The floor for start-up and memory: a plain Qt Widgets window with the question window's
// client size, place and title, and one line of text in a font that has to be loaded.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Вокринта"));
    window.setFixedSize(298, 249);
    window.move(327, 182);
    QLabel label(QStringLiteral("Сколько нужно спектрумистов,"), &window);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    label.setFont(font);
    label.move(16, 56);
    window.show();
    return application.exec();
}
