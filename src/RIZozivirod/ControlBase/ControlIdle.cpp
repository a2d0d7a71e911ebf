/*
 * Reference-counts pending idle work per control, and keeps the control registered for the root
 * window's NID_IDLE notification while that count is above zero. Scroll animations and deferred
 * child removals each take one unit through BeginIdleWork and release it through EndIdleWork.
 * OnIdle then steps animations, closes queued children and calls the OnIdleTick hook on each pass.
 */
#include "RIZozivirod/ControlBase/Control.h"

#include <algorithm>
#include <cmath>

namespace QV {

int32_t LControl::RegisterForIdle(const RCPtr<IRootWindow>& window) {
    if (!mHandler) {
        mHandler = LNotificationHandler<LControl>::Create(this);
    }
    const int32_t result =
        mHandler->AddHandler(&LControl::OnIdle, RCPtr<LNotificationDistributor>(window), u"NID_IDLE", 0);
    // The count is reset on failure, so the next BeginIdleWork sees a count of 1 and tries
    // registering again.
    if (result < 0) {
        mIdleWorkCount = 0;
    }
    return result;
}

int32_t LControl::BeginIdleWork() {
    ++mIdleWorkCount;
    // Only the first unit subscribes. Without a root window the count still grows, and
    // AttachToRootWindow subscribes later.
    if (mIdleWorkCount == 1) {
        if (RCPtr<IRootWindow> window = GetRootWindow()) {
            return RegisterForIdle(window);
        }
    }
    return S_OK;
}

int32_t LControl::EndIdleWork() {
    // Extra calls clamp the count at zero instead of letting it go negative.
    if (mIdleWorkCount <= 0) {
        mIdleWorkCount = 0;
        return S_OK;
    }
    if (--mIdleWorkCount != 0) {
        return S_OK;
    }
    RCPtr<IRootWindow> window = GetRootWindow();
    if (!window) {
        return S_OK;
    }
    RCPtr<LNotificationDistributor> source(window);
    if (!mHandler || !mHandler->RemoveHandler(source, u"NID_IDLE")) {
        return E_FAIL;
    }
    return LNotificationClient::UnregisterForNotification(source, u"NID_IDLE");
}

// Once a root window is reachable, subscribes every control in this subtree that has outstanding
// work. RegisterForIdle's result is not checked.
int32_t LControl::AttachToRootWindow() {
    RCPtr<IRootWindow> window = GetRootWindow();
    if (mIdleWorkCount > 0 && window) {
        RegisterForIdle(window);
    }
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        RCPtr<LControl> child = mChildren.GetAt(i, kOrderCreation);
        child->AttachToRootWindow();
    }
    return S_OK;
}

int32_t LControl::StartScrollAnimation(int32_t axis, double speed, double maximum, double minimum,
                                       const RCPtr<LControl>& driver) {
    // Axis 0 selects the first state, and any other value selects the second.
    ScrollAxis& state = mScrollAxes[axis == 0 ? 0 : 1];
    state.speed = speed;
    state.maximum = maximum;
    state.minimum = minimum;
    state.driver = driver;
    // Parameters update on every call, but only the start of an animation takes an idle unit, so
    // repeated starts stay balanced by a single stop.
    if (!state.animating) {
        state.animating = true;
        state.lastTime = GetApplicationServices().GetTime();
        BeginIdleWork();
    }
    return S_OK;
}

int32_t LControl::StopScrollAnimation(int32_t axis) {
    ScrollAxis& state = mScrollAxes[axis == 0 ? 0 : 1];
    state.driver = nullptr;
    // Stopping an axis that is not animating returns 1 and releases no idle unit.
    if (!state.animating) {
        return 1;
    }
    state.animating = false;
    state.kinetic = false;
    EndIdleWork();
    return S_OK;
}

bool LControl::IsScrollAnimating(int32_t axis) const {
    return mScrollAxes[axis == 0 ? 0 : 1].animating;
}

bool LControl::NeedsEveryIdlePass() const {
    return mScrollAxes[0].animating || mScrollAxes[1].animating || mPendingRemovals.GetCount() != 0;
}

int32_t LControl::IdlePassDelayUntil(double time) {
    // A clock's rounding (well below a microsecond) does not make a whole millisecond more.
    const double ms = std::ceil((time - GetApplicationServices().GetTime()) * 1000.0 - 1e-6);
    // Example: a time 2.5 ms ahead gives 3, a time already past gives 1, and very long waits are
    // capped at INT32_MAX.
    return ms >= 1.0 ? static_cast<int32_t>(std::min(ms, 2147483647.0)) : 1;
}

int32_t LControl::OnIdle(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    // Held because closing queued children may release the last reference to this control.
    RCPtr<LControl> hold = Self();
    StepScrollAnimations();
    ProcessPendingRemovals();
    OnIdleTick();
    return S_OK;
}

void LControl::OnIdleTick() {}

int32_t LControl::RemoveChildLater(const RCPtr<LControl>& child) {
    if (!child || child->mParent != this) {
        return E_INVALIDARG;
    }
    RCPtr<LControl> hold = Self();
    if (child->mCapture) {
        child->OnCaptureEnd();
    }
    // The child is hidden at once, even though Close waits for the next idle pass.
    child->SetVisible(false);
    for (uint32_t i = 0; i < mPendingRemovals.GetCount(); ++i) {
        if (mPendingRemovals.GetAt(i).Get() == child.Get()) {
            // Queued already: it is removed once, and the queue holds one unit of idle work.
            return S_OK;
        }
    }
    const bool wasEmpty = mPendingRemovals.GetCount() == 0;
    if (mPendingRemovals.Add(child) < 0) {
        return E_INVALIDARG;
    }
    if (wasEmpty) {
        BeginIdleWork();
    }
    return S_OK;
}

int32_t LControl::ProcessPendingRemovals() {
    // Only children queued before this pass are closed. Any that Close queues wait for the next
    // pass, and the idle unit stays held until the queue is empty.
    const uint32_t pending = mPendingRemovals.GetCount();
    if (pending == 0) {
        return S_OK;
    }
    RCPtr<LControl> hold = GetRefCount() > 0 ? Self() : nullptr;
    for (uint32_t i = 0; i < pending && mPendingRemovals.GetCount() != 0; ++i) {
        RCPtr<LControl> child;
        mPendingRemovals.RemoveItem(0, child);
        child->Close();
    }
    if (mPendingRemovals.GetCount() == 0) {
        EndIdleWork();
    }
    return S_OK;
}

}  // namespace QV
