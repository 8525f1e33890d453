// The floor for a jump: a plain Qt push button with the prompt's «Да» size and place, in a
// window with the prompt's client size and place, that moves to a random place in
// 0..139 x 0..99 on every pointer move it gets. It has the program's look, Qt's Windows
// style, so that both draw the same kind of button (and neither has a hover effect).
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QWidget>

namespace {

class JumpingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QPushButton::mouseMoveEvent(event);
        QRandomGenerator& random = *QRandomGenerator::global();
        move(int(random.bounded(140)), int(random.bounded(100)));
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ответ"));
    window.setFixedSize(204, 135);
    window.move(517, 273);
    JumpingButton button(QStringLiteral("Да"), &window);
    button.setGeometry(40, 72, 57, 25);
    button.setMouseTracking(true);
    window.show();
    return application.exec();
}
