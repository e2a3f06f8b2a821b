#pragma once
// Stops a timer for as long as it lives, then puts it back as it found it: running again only
// if it ran when the pause began and the window has not begun to close since. A handler that
// runs while the timer is stopped (inside another handler's pause, or during the closing
// pause) therefore never restarts it. `held` counts the pauses alive, so that the window can
// tell whether any handler holds the timer paused from a value of its own.

#include <QTimer>

namespace amp {

class TimerPause {
public:
    TimerPause(QTimer& timer, const bool& closing, int& held)
        : timer_(timer), closing_(closing), held_(held), wasRunning_(timer.isActive()) {
        ++held_;
        timer_.stop();
    }
    ~TimerPause() {
        --held_;
        if (wasRunning_ && !closing_)
            timer_.start();
        else
            timer_.stop();
    }
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;

private:
    QTimer& timer_;
    const bool& closing_;
    int& held_;
    bool wasRunning_;
};

} // namespace amp
