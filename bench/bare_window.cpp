// The bare reference of start-up: a Qt window with a few widgets, shown;
// once the event loop runs it listens on the Unix socket named by
// MORVETIN_AUTOMATION and answers each request line with one line, as the
// program's automation channel does once it is ready. It runs until it is
// ended by a signal.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket at `path`, or -1.
int listenAt(const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    ::unlink(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        return -1;
    }
    return fd;
}

// Answers the one request of a client that has just connected.
void answer(int listening) {
    const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    char request[4096];
    const char reply[] = "{\"ok\":true}\n";
    if (::read(client, request, sizeof request) > 0) {
        [[maybe_unused]] const ssize_t written = ::write(client, reply, sizeof reply - 1);
    }
    ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* socketPath = std::getenv("MORVETIN_AUTOMATION");
    if (socketPath == nullptr) {
        std::fprintf(stderr, "bare-window: MORVETIN_AUTOMATION names no socket\n");
        return 2;
    }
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
    window.show();
    QTimer::singleShot(0, &app, [&app, socketPath] {
        const int listening = listenAt(socketPath);
        if (listening < 0) {
            std::fprintf(stderr, "bare-window: cannot listen at %s\n", socketPath);
            QCoreApplication::exit(1);
            return;
        }
        auto* notifier = new QSocketNotifier(listening, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [listening] { answer(listening); });
    });
    return QApplication::exec();
}
