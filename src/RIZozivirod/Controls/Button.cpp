/*
 * Implements a push, toggle or radio button on LControl. The checked state is the normalized
 * value, and UpdateLookState picks one of the skin's looks from conditions, checked state and
 * focus. Clicks set or flip the value when AUTO_VALUE_SET is on. Autorepeat and simulated clicks
 * share one idle-work registration, tracked by mHoldsIdleWork, so whichever ends second gives it
 * back. OnIdleTick and GetNextIdlePassMs drive both timers from the application clock:
 * SimulateClick shows the pressed look, and CompleteSimulatedClick later restores the look and
 * sends the left click.
 */
#include "RIZozivirod/Controls/Button.h"

#include "RIZozivirod/ControlBase/KeyParam.h"

namespace QV {

namespace {

constexpr uint32_t kPlainReturn = 0x200D0000;

// AUTO_VALUE_SET and IS_RADIO: lower-cased and compared with "true" as written, blanks included.
bool ReadFlag(const RCPtr<LStringTable>& params, const WChar* key) {
    WString text;
    // Example: "True" counts but " true" does not; a missing table or key reads as false.
    return params && params->GetString(key, text) && text.ToLower() == u"true";
}

}  // namespace

LButton::LButton(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LButton::~LButton() = default;

int32_t LButton::Initialize() {
    // A failed base initialization is passed on before any handler is made.
    const int32_t result = LControl::Initialize();
    if (result < 0) {
        return result;
    }
    // This handler sees notifications before the control's own handler does, in
    // ReceiveNotification.
    mButtonHandler = LNotificationHandler<LButton>::Create(this);
    mButtonHandler->AddDirectHandler(&LButton::OnSimulateClick, u"NID_SIMULATE_CLICK");
    const RCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    const RCPtr<LStringTable> params = descriptor ? descriptor->GetCreateParams() : nullptr;
    SetAutoValueSet(ReadFlag(params, u"AUTO_VALUE_SET"));
    SetIsRadio(ReadFlag(params, u"IS_RADIO"));
    return S_OK;
}

void LButton::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                  const RCPtr<LNotification>& notification) {
    if (!IsCreated()) {
        return;
    }
    // A nonzero result from the button's handler means it took the notification; otherwise the
    // control's handler gets it.
    if (mButtonHandler && mButtonHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    DeliverToControlHandler(sender, notification);
}

int32_t LButton::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                           const WChar* name) {
    if (mButtonHandler) {
        // Both the button's handler and the base drop registrations for that distributor and name.
        mButtonHandler->RemoveHandler(distributor, name);
    }
    return LControl::UnregisterForNotification(distributor, name);
}

int32_t LButton::SetAutoValueSet(bool autoValueSet) {
    mAutoValueSet = autoValueSet;
    return S_OK;
}

int32_t LButton::SetIsRadio(bool radio) {
    mRadio = radio;
    return S_OK;
}

bool LButton::SetChecked(bool checked) {
    // Returns IsChecked after the set, that is, whether the value is now at least 0.5.
    LControl::SetNormalizedValue(checked ? 1.0 : 0.0);
    return IsChecked();
}

void LButton::SetAutoRepeat(bool autoRepeat) {
    mAutoRepeat = autoRepeat;
    // A repeat in progress stops. The idle work stays held while a simulated click still needs it.
    if (mRepeating) {
        mRepeating = false;
        if (!mSimulatedPending) {
            GiveBackIdleWork();
        }
    }
}

int32_t LButton::UpdateLookState() {
    // A display-only button keeps its look. During a simulated click, the pressed look set by
    // SimulateClick stays until CompleteSimulatedClick.
    if (mDisplayOnly || mSimulatedPending) {
        return S_OK;
    }
    const bool on = IsChecked();
    if (!IsEnabled(true)) {
        SelectLook(on ? 13 : 6);
        return S_OK;
    }
    const uint32_t conditions = GetConditions();
    const bool capture = (conditions & kCapture) != 0;
    const bool hover = (conditions & kHover) != 0;
    const bool leftDrag = (conditions & kLeftDragging) != 0;
    int32_t k = 0;
    // Pressed with the left button dragging: 2 over the button or with mKeepPressedLook, 1 once
    // the pointer has left. Otherwise 1 for hover without capture, else 0.
    if (capture && leftDrag) {
        k = hover || mKeepPressedLook ? 2 : 1;
    } else {
        k = hover && !capture ? 1 : 0;
    }
    // Example: checked, focused, hovered and not captured gives 1 + 7 + 3 = 11.
    SelectLook(k + (on ? 7 : 0) + (HasFocus() ? 3 : 0));
    return S_OK;
}

void LButton::OnValueChanged() {
    if (mRadio && IsChecked()) {
        if (LControl* parent = GetParent()) {
            // hold keeps the button alive while the siblings' values change.
            RCPtr<LControl> hold(this);
            ChildControlList& siblings = parent->GetChildren();
            // Walks backwards and rechecks the count at each step, since clearing a sibling can
            // change the child list.
            for (uint32_t i = siblings.GetCount(); i-- > 0;) {
                if (i >= siblings.GetCount()) {
                    continue;
                }
                RCPtr<LControl> sibling = siblings.GetAt(i, kOrderCreation);
                auto* button = dynamic_cast<LButton*>(sibling.Get());
                if (button != nullptr && button != this && button->mRadio) {
                    // A qualified call, so any override of the sibling's setter is bypassed.
                    button->LControl::SetNormalizedValue(0.0);
                }
            }
        }
    }
    UpdateLookState();
}

void LButton::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    LControl::OnConditionsChanged(param);
    if (mAutoRepeat && param) {
        // Only the bits that changed: previous 0x1 and current 0x3 give turnedOn 0x2.
        const uint32_t turnedOn = param->current & ~param->previous;
        const uint32_t turnedOff = param->previous & ~param->current;
        if ((turnedOn & kHoverOrHighlighted) != 0) {
            // The pointer coming back restarts the time base, so time spent off the button is not
            // counted.
            mLastTick = GetApplicationServices().GetTime();
        } else if ((turnedOn & kLeftPressed) != 0) {
            // The first repeat notification goes out at the press; the next waits mRepeatDelay.
            if (IsEnabled(true) && !mRepeating) {
                mRepeating = true;
                TakeIdleWork();
                mLastTick = GetApplicationServices().GetTime();
                mTimeToNext = mRepeatDelay;
                RCPtr<LNotification> notification = LNotification::Create(u"NID_BUTTON_AUTOREPEAT", nullptr);
                LNotificationDistributor::Notify(notification);
            }
        } else if ((turnedOff & kCapture) != 0 && mRepeating) {
            mRepeating = false;
            if (!mSimulatedPending) {
                GiveBackIdleWork();
            }
        }
    }
    UpdateLookState();
}

void LButton::SetEnabled(bool enabled) {
    LControl::SetEnabled(enabled);
    UpdateLookState();
}

int32_t LButton::HandleLeftClick(const RCPtr<LMouseButtonParam>&) {
    // A radio click only ever sets the value; a toggle flips it, e.g. 0.7 becomes 0.0.
    if (mAutoValueSet) {
        if (mRadio) {
            LControl::SetNormalizedValue(1.0);
        } else {
            LControl::SetNormalizedValue(IsChecked() ? 0.0 : 1.0);
        }
    }
    return S_OK;
}

bool LButton::ContainsPoint(const PointT<int32_t>& point) {
    // A display-only button never takes a hit.
    return !mDisplayOnly && LControl::ContainsPoint(point);
}

int32_t LButton::HandleKeyDown(const RCPtr<LKeyParam>& param) {
    // Only this code starts a simulated click; any other key returns 1 so it is passed on.
    if (param && param->key.GetCode() == kPlainReturn) {
        SimulateClick();
        return S_OK;
    }
    return 1;
}

WString LButton::GetToolTipText() {
    return IsTextClipped() ? GetText() : LControl::GetToolTipText();
}

void LButton::TakeIdleWork() {
    // The flag pairs each BeginIdleWork with exactly one EndIdleWork, however many users ask.
    if (!mHoldsIdleWork) {
        mHoldsIdleWork = true;
        BeginIdleWork();
    }
}

void LButton::GiveBackIdleWork() {
    if (mHoldsIdleWork) {
        mHoldsIdleWork = false;
        EndIdleWork();
    }
}

void LButton::SimulateClick() {
    RCPtr<LControl> hold(this);
    // A second simulated click first completes the pending one, so each click is delivered.
    if (mSimulatedPending) {
        CompleteSimulatedClick();
    }
    mSimulatedPending = true;
    SetFocus(true);
    TakeIdleWork();
    mSimulatedStart = GetApplicationServices().GetTime();
    // The pressed look: 9 when checked, 2 when not.
    SelectLook(IsChecked() ? 9 : 2);
    InvalidateRect({0, 0, GetFrame().width, GetFrame().height}, true);
}

void LButton::CompleteSimulatedClick() {
    mSimulatedPending = false;
    // The idle work stays held while autorepeat still needs ticks.
    if (!mRepeating) {
        GiveBackIdleWork();
    }
    mSimulatedStart = 0;
    UpdateLookState();
    if (mAutoRepeat) {
        LNotificationDistributor::Notify(LNotification::Create(u"NID_BUTTON_AUTOREPEAT", nullptr));
    }
    RCPtr<IRootWindow> window = GetRootWindow();
    RCPtr<LMouseButtonParam> param(
        new LMouseButtonParam(0, 0, 0, 0, 1, false, window ? window->GetMouseButtons() : 0));
    NotifyLeftClick(param);
}

int32_t LButton::OnSimulateClick(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {
    if (IsEnabled(true)) {
        SimulateClick();
    }
    return 1;
}

int32_t LButton::GetNextIdlePassMs() {
    if (NeedsEveryIdlePass()) {
        return 0;
    }
    // -1 means this button asks for no idle pass.
    int32_t soonest = -1;
    if (mSimulatedPending) {
        soonest = IdlePassDelayUntil(mSimulatedStart + mSimulatedHold);
    }
    // The repeat counts down only while the pointer is on the button; its coming back is an
    // event, which brings an idle pass of its own.
    if (mRepeating && IsHover() && IsEnabled(true)) {
        soonest = SoonerIdlePass(soonest, IdlePassDelayUntil(mLastTick + mTimeToNext));
    }
    return soonest;
}

void LButton::OnIdleTick() {
    RCPtr<LControl> hold(this);
    // Example: a start of 10.0 and a hold of 0.15 complete on the first tick at 10.15 or later.
    if (mSimulatedPending && GetApplicationServices().GetTime() - mSimulatedStart >= mSimulatedHold) {
        CompleteSimulatedClick();
    }
    if (mRepeating && IsHover() && IsEnabled(true)) {
        const double now = GetApplicationServices().GetTime();
        // Example: pressed at 0 with a delay of 0.3, a tick at 0.32 leaves −0.02, so a repeat
        // fires. The next one is due 0.1 after 0.32, because the overshoot is dropped.
        mTimeToNext -= now - mLastTick;
        mLastTick = now;
        if (mTimeToNext <= 0) {
            mTimeToNext = mRepeatInterval;
            LNotificationDistributor::Notify(LNotification::Create(u"NID_BUTTON_AUTOREPEAT", nullptr));
        }
    }
}

}  // namespace QV
