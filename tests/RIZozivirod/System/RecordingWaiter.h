#pragma once

#include <cstdint>
#include <vector>

#include "RIZozivirod/System/UserInterfaceWait.h"

namespace QV {

// The waiter of a thread with windows, installed for its lifetime on the thread that makes it,
// keeping the time limit of each wait it is given. On its own clock (the default) each wait takes
// its whole time at once: the event is looked at once. In real time it blocks as a thread without
// a waiter does.
class RecordingWaiter : public IUserInterfaceWaiter {
public:
    explicit RecordingWaiter(bool realTime = false)
        : mRealTime(realTime), mPrevious(SetUserInterfaceWaiter(this)) {}
    ~RecordingWaiter() override { SetUserInterfaceWaiter(mPrevious); }
    RecordingWaiter(const RecordingWaiter&) = delete;
    RecordingWaiter& operator=(const RecordingWaiter&) = delete;

    uint32_t WaitForEvent(Event& event, uint32_t timeoutMs) override {
        waits.push_back(timeoutMs);
        return event.Wait(mRealTime ? timeoutMs : 0);
    }

    std::vector<uint32_t> waits;

private:
    const bool mRealTime;
    IUserInterfaceWaiter* mPrevious;
};

}  // namespace QV
