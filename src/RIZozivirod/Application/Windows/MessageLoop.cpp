/*
 * Implements the nested event loop. Each RunLoop level counts itself in mDepth, and each pass
 * dispatches one event, or else the posted tasks, or else the due timers, then tries a paint,
 * checks the quit, calls the idle handler and finally sleeps until the computed wake time. Posted
 * tasks cross threads under mPostLock, and a signal crosses as an atomic flag plus a watcher that
 * wakes the event source. Loops made on one thread chain through mPrevious, so GetCurrent returns
 * the newest.
 */
#include "RIZozivirod/Application/Windows/MessageLoop.h"

#include <algorithm>

namespace QV {

namespace {
thread_local MessageLoop* tCurrentLoop = nullptr;
// Set by a signal handler; the loop turns it into its quit request.
std::atomic<bool> sQuitSignalled{false};
// The flag is written from a signal handler, which is allowed only for a lock-free atomic.
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

// The first loop made hears the signals: its watcher wakes it.
MessageLoop::MessageLoop(IEventSource& source)
    : mSource(source), mPrevious(tCurrentLoop), mSignalWatcher([this] { mSource.Wake(); }) {
    tCurrentLoop = this;
}

MessageLoop::~MessageLoop() {
    // The previous loop is restored only if this one is still current, so loops must end in the
    // reverse order of their creation.
    if (tCurrentLoop == this) {
        tCurrentLoop = mPrevious;
    }
}

MessageLoop* MessageLoop::GetCurrent() {
    return tCurrentLoop;
}

void MessageLoop::RequestQuitFromSignal() {
    sQuitSignalled.store(true);
    Platform::SignalWatcher::NotifyFromSignal();
}

void MessageLoop::RequestQuit() {
    if (mQuitRequest) {
        mQuitRequest();
    } else {
        Quit(0);
    }
}

void MessageLoop::Quit(int32_t code) {
    mQuitting = true;
    mQuitCode = code;
}

void MessageLoop::Post(Task task) {
    {
        std::lock_guard hold(mPostLock);
        mPosted.push_back(std::move(task));
    }
    // The wake comes after the lock is released, so a sleeping loop that wakes does not wait on
    // the lock.
    mSource.Wake();
}

void MessageLoop::PostDelayed(Task task, uint32_t delayMs) {
    mTimers.push_back(Timer{mSource.GetTimeMs() + delayMs, std::move(task)});
}

bool MessageLoop::RunPostedTasks() {
    std::deque<Task> tasks;
    {
        std::lock_guard hold(mPostLock);
        // The queue is swapped out under the lock and run outside it, so tasks may Post again
        // without deadlock; those new tasks run on the next pass.
        tasks.swap(mPosted);
    }
    for (Task& task : tasks) {
        task();
    }
    return !tasks.empty();
}

bool MessageLoop::RunDueTimers() {
    const uint32_t now = mSource.GetTimeMs();
    std::vector<Task> due;
    for (auto it = mTimers.begin(); it != mTimers.end();) {
        // The wrap-safe comparison: with due 0xFFFFFFF0 and now 5 after a wrap, now - due is 21,
        // so the timer is due.
        if (static_cast<int32_t>(now - it->due) >= 0) {
            due.push_back(std::move(it->task));
            it = mTimers.erase(it);
        } else {
            ++it;
        }
    }
    for (Task& task : due) {
        task();
    }
    return !due.empty();
}

int32_t MessageLoop::TimeUntilNextWake(int32_t idlePass, uint32_t nextTick) {
    const uint32_t now = mSource.GetTimeMs();
    int32_t timeout = -1;
    const auto consider = [&](uint32_t due) {
        // Overdue times clamp to 0; the earliest of the tick, the idle pass and the timers wins.
        const int32_t left = std::max<int32_t>(0, static_cast<int32_t>(due - now));
        timeout = timeout < 0 ? left : std::min(timeout, left);
    };
    if (idlePass == 0) {
        consider(nextTick);
    } else if (idlePass > 0) {
        consider(now + static_cast<uint32_t>(idlePass));
    }
    for (const Timer& timer : mTimers) {
        consider(timer.due);
    }
    return timeout;
}

bool MessageLoop::RunLoop(const std::function<bool()>* done) {
    struct DepthGuard {
        int32_t& depth;
        explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(mDepth);

    bool idle = true;
    int32_t count = 0;
    uint32_t nextTick = mSource.GetTimeMs() + kIdleTickMs;
    for (;;) {
        // exchange clears the flag, so one signal causes one RequestQuit.
        if (sQuitSignalled.exchange(false)) {
            RequestQuit();
        }
        if (done != nullptr && (*done)()) {
            return true;
        }
        // Short-circuit: posted tasks and timers run only in a pass where no event waited.
        if (mSource.DispatchNext() || RunPostedTasks() || RunDueTimers()) {
            idle = true;
            count = 0;
            continue;
        }
        if (mPaint && mPaint()) {
            continue;
        }
        if (mQuitting) {
            return false;
        }
        if (idle) {
            if (!mIdle || !mIdle(count++)) {
                idle = false;
            }
            continue;
        }
        const int32_t idlePass = mNextIdlePass ? mNextIdlePass() : -1;
        if (!mSource.Wait(TimeUntilNextWake(idlePass, nextTick))) {
            // Nothing can arrive any more: end as if asked to.
            Quit(mQuitCode);
            return false;
        }
        ++mWakeCount;
        idle = true;
        count = 0;
        const uint32_t now = mSource.GetTimeMs();
        // The idle rhythm's tick moves forward only once it has passed, so the loop wakes at most
        // every kIdleTickMs for it.
        if (static_cast<int32_t>(now - nextTick) >= 0) {
            nextTick = now + kIdleTickMs;
        }
    }
}

int32_t MessageLoop::Run() {
    RunLoop(nullptr);
    const int32_t code = mQuitCode;
    // The guard has already lowered mDepth. At depth 0 the quit state is reset for a later Run,
    // while a nested Run keeps it so the outer levels end as well.
    if (mDepth == 0) {
        mQuitting = false;
        mQuitCode = 0;
    }
    return code;
}

bool MessageLoop::RunUntil(const std::function<bool()>& done) {
    return RunLoop(&done);
}

}  // namespace QV
