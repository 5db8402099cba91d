// The bare reference of start-up: a Qt window with a few widgets, shown,
// and the program ends once the window has been painted.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// Ends the program after the first paint of what it watches.
class QuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reading"));
    auto* layout = new QGridLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Pressure")), 0, 0);
    layout->addWidget(new QLineEdit(QStringLiteral("1.000 bar")), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Range")), 1, 0);
    layout->addWidget(new QDoubleSpinBox, 1, 1);
    layout->addWidget(new QComboBox, 2, 0);
    layout->addWidget(new QCheckBox(QStringLiteral("Log")), 2, 1);
    layout->addWidget(new QPushButton(QStringLiteral("Connect")), 3, 0);
    layout->addWidget(new QPushButton(QStringLiteral("Quit")), 3, 1);
    QuitAfterPaint quitAfterPaint;
    window.installEventFilter(&quitAfterPaint);
    window.show();
    return QApplication::exec();
}
