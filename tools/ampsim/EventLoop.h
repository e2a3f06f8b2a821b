#pragma once
// One thread, one epoll set and one ordered timer queue: every amplifier's sockets and timers
// share it, so 32 amplifiers cost no more threads than one.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace ampsim {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void()>;
    using TimerId = std::uint64_t;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls `onReadable` whenever `fd` has data. The loop does not own the descriptor.
    void watch(int fd, Handler onReadable);
    void unwatch(int fd);

    TimerId after(std::chrono::milliseconds delay, Handler handler);
    // A timer that fires every `period`, keeping its phase (no drift from handler run time).
    void every(std::chrono::milliseconds period, Handler handler);
    void cancel(TimerId id);

    // Runs until quit(); returns false if waiting failed.
    bool run();
    void quit() { running_ = false; }

private:
    using Queue = std::multimap<Clock::time_point, std::pair<TimerId, Handler>>;
    void runDueTimers();
    int waitMillis() const;
    void repeat(Clock::time_point due, std::chrono::milliseconds period, Handler handler);

    int epoll_ = -1;
    bool running_ = false;
    TimerId nextId_ = 1;
    Queue timers_;
    std::unordered_map<TimerId, Queue::iterator> byId_;
    std::unordered_map<int, Handler> watchers_;
};

} // namespace ampsim
