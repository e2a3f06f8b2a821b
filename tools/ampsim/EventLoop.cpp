/*
 * Multiplexes readable descriptors and timers on one thread. run waits on the epoll set for at
 * most the time left to the earliest timer, calls the handler of each ready descriptor, then fires
 * the timers now due. Timers sit in a multimap ordered by deadline, and byId_ points at each node
 * so cancel can remove it directly; periodic timers insert themselves again after each beat.
 */
#include "EventLoop.h"

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace ampsim {

EventLoop::EventLoop() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
    if (epoll_ >= 0) close(epoll_);
}

void EventLoop::watch(int fd, Handler onReadable) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    watchers_[fd] = std::move(onReadable);
}

void EventLoop::unwatch(int fd) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    watchers_.erase(fd);
}

EventLoop::TimerId EventLoop::after(std::chrono::milliseconds delay, Handler handler) {
    const TimerId id = nextId_++;
    // Equal deadlines keep insertion order, so two timers set for the same instant fire in the
    // order they were set.
    byId_[id] = timers_.emplace(Clock::now() + delay, std::make_pair(id, std::move(handler)));
    return id;
}

void EventLoop::repeat(Clock::time_point due, std::chrono::milliseconds period, Handler handler) {
    const TimerId id = nextId_++;
    // Each beat registers under a fresh id, so a periodic timer has no lasting id to cancel.
    byId_[id] = timers_.emplace(due, std::make_pair(id, [this, due, period, handler] {
                                    handler();
                                    // Skip beats that were missed rather than bursting to catch up.
                                    auto next = due + period;
                                    const auto now = Clock::now();
                                    // Example: period 100 ms, due at 1000 ms, handler done at 1250
                                    // ms: 1100 and 1200 are passed over and the next beat is 1300.
                                    while (next <= now)
                                        next += period;
                                    repeat(next, period, handler);
                                }));
}

void EventLoop::every(std::chrono::milliseconds period, Handler handler) {
    repeat(Clock::now() + period, period, std::move(handler));
}

void EventLoop::cancel(TimerId id) {
    const auto it = byId_.find(id);
    // An id that already fired is ignored, because runDueTimers drops its byId_ entry before
    // calling it.
    if (it == byId_.end()) return;
    timers_.erase(it->second);
    byId_.erase(it);
}

int EventLoop::waitMillis() const {
    if (timers_.empty()) return -1;
    const auto left = timers_.begin()->first - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Round up so a wake-up never comes before the deadline.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void EventLoop::runDueTimers() {
    // now is read once, so timers that handlers add during this pass wait for the next pass and a
    // zero delay cannot spin here.
    const auto now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
        // Extracting the node before the call means the handler finds its own timer gone and may
        // schedule or cancel others.
        auto node = timers_.extract(timers_.begin());
        byId_.erase(node.mapped().first);
        node.mapped().second();
    }
}

bool EventLoop::run() {
    running_ = true;
    epoll_event events[64];
    while (running_) {
        const int n = epoll_wait(epoll_, events, 64, waitMillis());
        // EINTR leaves n at -1, which runs no descriptor handler but still fires due timers.
        if (n < 0 && errno != EINTR) return false;
        for (int i = 0; i < n && running_; ++i) {
            const auto it = watchers_.find(events[i].data.fd);
            if (it != watchers_.end()) {
                Handler h = it->second; // the handler may unwatch its own descriptor
                h();
            }
        }
        if (running_) runDueTimers();
    }
    return true;
}

} // namespace ampsim
