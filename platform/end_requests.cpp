#include "platform/end_requests.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "platform/ui.h"

namespace events {

namespace {

std::function<Input()> closeBoxOfMain;
// A signal only writes a byte here: the event loop reads it and does the
// rest, outside the handler.
std::array<int, 2> signalPipe{-1, -1};

void noteSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// A box open for a person gives up, as one shown after the request
// would: nobody will answer it now. Its callback then goes on to its end,
// and the request runs after it.
void closeOpenBoxes()
{
    constexpr int kMostNestedBoxes = 16;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    for (int open = 0; open < kMostNestedBoxes; ++open) {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        box->reject();
    }
}

void endRequested()
{
    deliverInput(closeBoxOfMain(), [](const Input& target) {
        if (!ui::panelExists(target.panel) || !ui::close(target.panel)) {
            quit(0);
        }
    });
    closeOpenBoxes();
}

void readSignals()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    endRequested();
}

void takeSignals(QCoreApplication* application)
{
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, readSignals);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

void takeSessionEnd([[maybe_unused]] QCoreApplication* application)
{
#if QT_CONFIG(sessionmanager)
    if (auto* gui = qobject_cast<QGuiApplication*>(application)) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) { endRequested(); });
    }
#endif
}

}  // namespace

void takeEndRequestsAs(std::function<Input()> closeBox)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || closeBoxOfMain) {
        return;
    }
    closeBoxOfMain = std::move(closeBox);
    takeSignals(application);
    takeSessionEnd(application);
}

}  // namespace events
