// The wake-up economy of the waits that serve events: every wake-up of the
// event loop costs a turn of it, so a wait arms only what it needs and
// reuses what it armed before.
#include "platform/waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace waits {

namespace {

// The devices serial reads wait on. A device's watch stays on from one
// wait to the next, as turning it on or off costs the event loop a wake-up
// of its own; input that comes while no read waits turns it off until the
// next read, and a device is let go before it closes.
class DeviceWatches {
public:
    void want(int fd) {
        Watch& watch = watches_[fd];
        if (watch.notifier == nullptr) {
            watch.notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
            QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [this, fd] { arrived(fd); });
        } else if (!watch.notifier->isEnabled()) {
            watch.notifier->setEnabled(true);
        }
        ++watch.waits;
        watch.came = false;
    }

    void unwant(int fd) {
        const auto found = watches_.find(fd);
        if (found != watches_.end() && found->second.waits > 0) {
            --found->second.waits;
        }
    }

    bool came(int fd) const {
        const auto found = watches_.find(fd);
        return found != watches_.end() && found->second.came;
    }

    void closing(int fd) { watches_.erase(fd); }

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> notifier;
        int waits = 0;  // reads waiting on it, one inside another
        bool came = false;
    };

    void arrived(int fd) {
        Watch& watch = watches_[fd];
        if (watch.waits > 0) {
            watch.came = true;
        } else {
            watch.notifier->setEnabled(false);
        }
    }

    std::map<int, Watch> watches_;
};

DeviceWatches& deviceWatches() {
    static DeviceWatches watches;
    return watches;
}

// What a wait that serves events wakes on: its deadline and, for a serial
// read, its device's input. Waits nest, so each nesting depth keeps a
// timer of its own and reuses it.
class Waker {
public:
    Waker() {
        deadline_.setTimerType(Qt::PreciseTimer);
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, [this] { due_ = true; });
    }

    void arm(double seconds, int fd) {
        due_ = false;
        fd_ = fd;
        deadline_.start(static_cast<int>(std::ceil(seconds * 1000.0)));
        if (fd >= 0) {
            deviceWatches().want(fd);
        }
    }

    void disarm() {
        deadline_.stop();
        if (fd_ >= 0) {
            deviceWatches().unwant(fd_);
        }
    }

    bool woken() const { return due_ || came(); }

    // The deadline came, and the device (when there is one) had nothing.
    bool quietToTheEnd() const { return fd_ >= 0 && due_ && !came(); }

private:
    bool came() const { return fd_ >= 0 && deviceWatches().came(fd_); }

    QTimer deadline_;
    int fd_ = -1;
    bool due_ = false;
};

// Waits serving inside one another.
std::size_t servingDepth = 0;

Waker& wakerAt(std::size_t depth) {
    static std::vector<std::unique_ptr<Waker>> wakers;
    while (wakers.size() <= depth) {
        wakers.push_back(std::make_unique<Waker>());
    }
    return *wakers[depth];
}

}  // namespace

clk::WaitEnd serveUntil(double deadline, int fd, bool (*givesUp)()) {
    const double left = deadline - clk::now();
    if (left <= 0 || givesUp()) {
        return clk::WaitEnd::other;
    }
    Waker& waker = wakerAt(servingDepth);
    waker.arm(left, fd);
    ++servingDepth;
    while (!waker.woken() && !givesUp()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    --servingDepth;
    const bool quiet = waker.quietToTheEnd();
    waker.disarm();
    return quiet ? clk::WaitEnd::quiet : clk::WaitEnd::other;
}

void deviceClosing(int fd) { deviceWatches().closing(fd); }

void resetWaits() {
    deviceWatches() = DeviceWatches{};
    servingDepth = 0;
}

}  // namespace waits
