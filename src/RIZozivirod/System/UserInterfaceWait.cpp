/*
 * Waits on an event through the calling thread's waiter when one is installed, and otherwise
 * blocks on the event itself.
 */
#include "RIZozivirod/System/UserInterfaceWait.h"

namespace QV {

namespace {
// Each thread keeps its own waiter, so installing one on the loop thread leaves other threads
// blocking.
thread_local IUserInterfaceWaiter* tUserInterfaceWaiter = nullptr;
}  // namespace

IUserInterfaceWaiter* SetUserInterfaceWaiter(IUserInterfaceWaiter* waiter) {
    IUserInterfaceWaiter* previous = tUserInterfaceWaiter;
    tUserInterfaceWaiter = waiter;
    return previous;
}

uint32_t AwaitEvent(Event& event, uint32_t timeoutMs) {
    if (event.GetHandle() == nullptr) {
        return Event::WAIT_FAILED;
    }
    if (tUserInterfaceWaiter == nullptr) {
        return event.Wait(timeoutMs);
    }
    // Only a wait that has to wait goes to the waiter.
    const uint32_t now = event.Wait(0);
    // The poll itself answers a signal already set, a failed poll, or a zero timeout.
    if (now != Event::WAIT_TIMEOUT || timeoutMs == 0) {
        return now;
    }
    return tUserInterfaceWaiter->WaitForEvent(event, timeoutMs);
}

}  // namespace QV
