#pragma once

#include <cstdint>

#include "RIZozivirod/System/Event.h"

namespace QV {

// How a thread with windows waits for another thread's event (a MIDI message played out, the
// keyboard's answer) without freezing them: the user-interface layer installs a waiter for the
// thread of its loop, which runs the loop nested while it waits, so every window keeps painting
// and posted work keeps running while their input is held off. On a thread without a waiter the
// wait blocks.
class IUserInterfaceWaiter {
public:
    virtual ~IUserInterfaceWaiter() = default;
    // WAIT_OBJECT_0 when the event is set within timeoutMs (an auto-reset event's signal is then
    // consumed); WAIT_TIMEOUT when it is not, or when the wait is given up because the program
    // is ending.
    virtual uint32_t WaitForEvent(Event& event, uint32_t timeoutMs) = 0;
};

// Installs the waiter of the calling thread (null: none) and returns the one installed before.
// The waiter must outlive its installation.
IUserInterfaceWaiter* SetUserInterfaceWaiter(IUserInterfaceWaiter* waiter);

// Waits for the event for at most timeoutMs through the calling thread's waiter, else blocks:
// WAIT_OBJECT_0, WAIT_TIMEOUT or (a null event) WAIT_FAILED.
uint32_t AwaitEvent(Event& event, uint32_t timeoutMs);

}  // namespace QV
