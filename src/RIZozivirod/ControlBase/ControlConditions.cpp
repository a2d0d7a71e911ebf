/*
 * Works out a control's condition bits (focus, hover or highlight, capture, button press and drag,
 * enabled, visible) and, when they change, updates the window cursor, ends or begins a drag, sends
 * notifications, re-hit-tests the pointer and pushes enabling and visibility changes down to the
 * children. SetVisible, SetEnabled and SetHighlighted change state and then call UpdateConditions,
 * which reads this thread's tree epoch before any receiver runs so the recursion can tell when a
 * cached parent state went stale. It also maps values between a min/max range and a 0..1
 * normalized value, linearly or logarithmically, and sets text, retitling the root window and
 * relaying out when needed.
 */
#include <algorithm>
#include <cmath>

#include "RIZozivirod/ControlBase/Control.h"

namespace QV {

namespace {

// Which notification follows a change of which bits, in the order they are sent.
struct ConditionNotification {
    // Bits whose change sends this entry's notification; each drag entry joins the pressed and
    // dragging bits, so a change in either sends it.
    uint32_t mask;
    const WChar* name;
};

constexpr ConditionNotification kConditionNotifications[] = {
    {LControl::kHasFocus, u"NID_HAS_FOCUS_CONDITION_CHANGE"},
    {LControl::kContainsFocus, u"NID_CONTAINS_FOCUS_CONDITION_CHANGE"},
    {LControl::kHoverOrHighlighted, u"NID_HOVER_CONDITION_CHANGE"},
    {LControl::kCapture, u"NID_CAPTURE_CONDITION_CHANGE"},
    {LControl::kLeftPressed | LControl::kLeftDragging, u"NID_LEFT_DRAG_CONDITION_CHANGE"},
    {LControl::kMiddlePressed | LControl::kMiddleDragging, u"NID_MIDDLE_DRAG_CONDITION_CHANGE"},
    {LControl::kRightPressed | LControl::kRightDragging, u"NID_RIGHT_DRAG_CONDITION_CHANGE"},
    {LControl::kEnabled, u"NID_ENABLED_CONDITION_CHANGE"},
    {LControl::kVisible, u"NID_VISIBLITY_CONDITION_CHANGE"},
};

// True only for a non-null window whose hover control is this very control.
bool PointerOver(LControl& control, const RCPtr<IRootWindow>& window) {
    return window && window->GetHoverControl().Get() == &control;
}

// Counts the changes, on this thread's trees, of what enabling and visibility are made of.
thread_local uint32_t tTreeStateEpoch = 0;

}  // namespace

// Bumped after every change to a layout's visible or enabled flag, so that a parent state read
// earlier can be seen to be stale.
void LControl::NoteTreeStateChanged() {
    ++tTreeStateEpoch;
}

// A control with no parent counts its ancestors as enabled and visible.
uint32_t LControl::GetConditions() const {
    return GetConditionsUnder(mParent == nullptr || mParent->IsEnabled(true),
                              mParent == nullptr || mParent->IsVisible(true));
}

uint32_t LControl::GetConditionsUnder(bool parentEnabled, bool parentVisible) const {
    uint32_t bits = 0;
    // Bit i stands for flags[i], so mHasFocus is bit 0 and mRightDragging bit 9; reordering this
    // list moves the bits.
    const bool flags[] = {mHasFocus,      mContainsFocus, mHover,        mCapture,        mLeftPressed,
                          mMiddlePressed, mRightPressed,  mLeftDragging, mMiddleDragging, mRightDragging};
    for (uint32_t i = 0; i < sizeof(flags) / sizeof(flags[0]); ++i) {
        if (flags[i]) {
            bits |= 1u << i;
        }
    }
    if (parentEnabled && IsEnabled(false)) {
        bits |= kEnabled;
    }
    if (parentVisible && IsVisible(false)) {
        bits |= kVisible;
    }
    // Highlighting alone sets this bit, which is how SetHighlighted can change the conditions.
    if (mHover || mHighlighted) {
        bits |= kHoverOrHighlighted;
    }
    return bits;
}

void LControl::UpdateConditions() {
    // Passed down so that each child can compare it with the epoch it reads itself.
    const uint32_t epoch = tTreeStateEpoch;
    ChangeConditions(GetConditions(), epoch);
}

void LControl::ChangeConditions(uint32_t now, uint32_t epoch) {
    if (now == mConditionsParam->current) {
        return;
    }
    // Keeps this control alive while cursor code, drag code and notification receivers run.
    RCPtr<LControl> hold = Self();
    // Made once with the control and held by it, which the hold above keeps.
    const RCPtr<LConditionsParam>& param = mConditionsParam;
    const uint32_t before = param->current;
    param->previous = before;
    param->current = now;
    param->origin = mDragOrigin;
    // For example, before 0b0101 and now 0b0110 give changed 0b0011: only the two low bits
    // flipped.
    const uint32_t changed = before ^ now;
    // The window is asked only by a control with a cursor, one that lost the capture or one
    // hidden under the pointer: a page shown or hidden changes every control below it.
    RCPtr<IRootWindow> window;
    if (mCursorId != 0 || (changed & kCapture) != 0 || ((changed & kVisible) != 0 && (now & kVisible) == 0)) {
        window = GetRootWindow();
    }

    if (mCursorId != 0 && window) {
        const bool hoverOn = (changed & kHover) != 0 && (now & kHover) != 0;
        const bool hoverOff = (changed & kHover) != 0 && (now & kHover) == 0;
        const bool captureEnded = (changed & kCapture) != 0 && (now & kCapture) == 0;
        // While captured, hover changes leave the cursor alone; the cursor replaced on hover-in is
        // saved and put back on hover-out or when capture ends away from this control.
        if (hoverOn && !mCapture) {
            mSavedCursor = window->SetCursor(static_cast<CursorHandle>(mCursorId));
        } else if ((hoverOff && !mCapture) || (captureEnded && !PointerOver(*this, window))) {
            window->SetCursor(mSavedCursor);
        }
    }
    // The drag is ended before the notifications go out and begun only after them.
    if (mDragMode != 0 && (changed & kLeftDragging) != 0 && (now & kLeftDragging) == 0) {
        EndDrag();
    }
    // The subclass hook sees the new param before any notification is sent.
    OnConditionsChanged(param);
    // Most controls have no registration at all: nothing is sent and no reference is taken for
    // them. Otherwise one reference serves all the notifications.
    if (LNotificationDistributor::GetRegistrationCount() != 0) {
        const RCPtr<LRefCountedObject> sent(param);
        Notify(u"NID_CONDITION_CHANGE", sent);
        for (const ConditionNotification& entry : kConditionNotifications) {
            if ((changed & entry.mask) != 0) {
                Notify(entry.name, sent);
            }
        }
    }
    if (mDragMode != 0 && (changed & kLeftDragging) != 0 && (now & kLeftDragging) != 0) {
        BeginDrag();
    }
    if (window) {
        // The pointer's target is found again when this control vanishes from under it or gives up
        // capture elsewhere, so hover moves on.
        const bool hiddenUnderPointer =
            PointerOver(*this, window) && (changed & kVisible) != 0 && (now & kVisible) == 0 && !mCapture;
        const bool captureEndedAway =
            (changed & kCapture) != 0 && (now & kCapture) == 0 && !PointerOver(*this, window);
        if (hiddenUnderPointer || captureEndedAway) {
            PointT<int32_t> local;
            window->HitTest(window->GetCursorPos(), local, true);
        }
    }
    if ((changed & (kEnabled | kVisible)) != 0) {
        // A child whose conditions change holds itself while it tells of them; one whose do not
        // changes nothing. Showing or hiding a page walks its whole tree here, so each child
        // takes this control's enabling and visibility as its ancestors' instead of asking every
        // one of them, unless a receiver changed the tree since they were read.
        for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
            // Counting i down visits the children from the last in creation order to the first.
            LControl& child = *mChildren.GetAt(i, kOrderCreation);
            // Read again for each child, because the receivers of an earlier child may have bumped
            // it; the child passes this value on to its own children.
            const uint32_t at = tTreeStateEpoch;
            const uint32_t childNow =
                at == epoch ? child.GetConditionsUnder((now & kEnabled) != 0, (now & kVisible) != 0)
                            : child.GetConditions();
            child.ChangeConditions(childNow, at);
        }
    }
}

// Does nothing by default; a subclass overrides it to react before notifications are sent.
void LControl::OnConditionsChanged(const RCPtr<LConditionsParam>&) {}

void LControl::SetHighlighted(bool highlighted) {
    if (mHighlighted != highlighted) {
        mHighlighted = highlighted;
        UpdateConditions();
    }
}

void LControl::SetCursor(int32_t cursorId) {
    if (cursorId == mCursorId) {
        return;
    }
    // The cursor it replaces is saved only on the step from no cursor to one, so switching between
    // two cursors keeps the first saved one.
    const bool hadCursor = mCursorId != 0;
    mCursorId = cursorId;
    RCPtr<IRootWindow> window = GetRootWindow();
    if (!window || !PointerOver(*this, window)) {
        return;
    }
    // 0 selects the application's arrow.
    const CursorHandle replaced = window->SetCursor(static_cast<CursorHandle>(cursorId));
    if (!hadCursor) {
        mSavedCursor = replaced;
    }
}

// Visibility and enabling.

bool LControl::IsVisible(bool recursive) const {
    for (const LControl* control = this; control != nullptr; control = control->mParent) {
        // A control with no layout counts as visible, but a zero width or height hides it; with
        // recursive false only this control is checked.
        const bool shown = (!control->mLayout || control->mLayout->visible) && control->mFrame.width > 0 &&
                           control->mFrame.height > 0;
        if (!shown) {
            return false;
        }
        if (!recursive) {
            break;
        }
    }
    return true;
}

bool LControl::IsEnabled(bool recursive) const {
    for (const LControl* control = this; control != nullptr; control = control->mParent) {
        // A missing layout counts as enabled; one disabled ancestor disables the whole subtree
        // when recursive is true.
        if (control->mLayout && !control->mLayout->enabled) {
            return false;
        }
        if (!recursive) {
            break;
        }
    }
    return true;
}

void LControl::InvalidateArea() {
    // Clips to the parent unless a layout turns clipping off.
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, !mLayout || mLayout->clipToParent);
    if (mUnclippedDescendantCount > 0) {
        InvalidateUnclipped();
    }
}

// The returned value is the effective visibility, which stays false after showing if an ancestor
// is hidden or the frame has no area.
bool LControl::SetVisible(bool visible) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    if (mLayout->visible == visible) {
        return IsVisible(true);
    }
    RCPtr<LControl> hold = Self();
    if (!visible) {
        // On hide the area is invalidated while the control is still visible; on show only after
        // it becomes visible.
        InvalidateArea();
        mLayout->visible = false;
        NoteTreeStateChanged();
        // Focus held by this control or inside it moves to the parent before the subtree is
        // hidden.
        if ((mHasFocus || mContainsFocus) && mParent != nullptr) {
            mParent->SetFocus(true);
        }
    } else {
        mLayout->visible = true;
        NoteTreeStateChanged();
        // A control shown under a focused parent takes the focus if it or a descendant can hold
        // it.
        if (mParent != nullptr && mParent->mHasFocus && CanTakeFocusOrHasFocusableDescendant()) {
            SetFocus(true);
        }
        InvalidateArea();
    }
    UpdateConditions();
    return IsVisible(true);
}

void LControl::SetEnabled(bool enabled) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    if (mLayout->enabled == enabled) {
        return;
    }
    RCPtr<LControl> hold = Self();
    mLayout->enabled = enabled;
    NoteTreeStateChanged();
    if (!enabled && (mHasFocus || mContainsFocus) && mParent != nullptr) {
        mParent->SetFocus(true);
    }
    if (mParent != nullptr && mParent->mHasFocus && CanTakeFocusOrHasFocusableDescendant()) {
        SetFocus(true);
    }
    UpdateConditions();
    InvalidateArea();
}

// Values.

int32_t LControl::SetValueRange(double minimum, double maximum, int32_t taper) {
    // Taper 0 is linear and taper 1 logarithmic, which needs both ends positive; equal ends are
    // accepted.
    if ((taper != 0 && taper != 1) || (taper == 1 && (minimum <= 0 || maximum <= 0))) {
        return E_INVALIDARG;
    }
    mValueMin = minimum;
    mValueMax = maximum;
    mValueTaper = taper;
    return S_OK;
}

// Linear, min 0 and max 200 map 50 to 0.25; a reversed range, min 10 and max 0, maps 2.5 to 0.75;
// taper 1 with min 1 and max 100 maps 10 to 0.5.
double LControl::NormalizedFromValue(double value) const {
    const double low = std::min(mValueMin, mValueMax);
    const double high = std::max(mValueMin, mValueMax);
    const double x = std::clamp(value, low, high);
    // An empty range maps every value to 0, so there is no division by zero.
    if (mValueMin == mValueMax) {
        return 0.0;
    }
    if (mValueTaper == 1) {
        return std::log(x / mValueMin) / std::log(mValueMax / mValueMin);
    }
    return (x - mValueMin) / (mValueMax - mValueMin);
}

double LControl::ValueFromNormalized(double normalized) const {
    if (mValueTaper == 1) {
        // Inverse of NormalizedFromValue: with min 1 and max 100, 0.5 gives 1 × 100^0.5 = 10.
        return mValueMin * std::pow(mValueMax / mValueMin, normalized);
    }
    return mValueMin + (mValueMax - mValueMin) * normalized;
}

double LControl::SetNormalizedValue(double value) {
    const double t = std::clamp(value, 0.0, 1.0);
    // Setting the same value again sends no notification.
    if (t == mNormalizedValue) {
        return mNormalizedValue;
    }
    mNormalizedValue = t;
    OnValueChanged();
    Notify(u"NID_VALUE_CHANGE", LValueParam::Create(t, ValueFromNormalized(t)));
    return mNormalizedValue;
}

void LControl::OnValueChanged() {}

double LControl::SetValue(double value) {
    SetNormalizedValue(NormalizedFromValue(value));
    // The result comes from the stored normalized value, so it is clamped: with min 0 and max 200,
    // setting 300 stores 1 and returns 200.
    return ValueFromNormalized(mNormalizedValue);
}

// Text.

bool LControl::UpdateText(const WString& text, bool relayout) {
    if (text == mText) {
        return false;
    }
    // Only a root control that owns a window mirrors its text into the window title.
    if (mParent == nullptr && mRootWindow) {
        mRootWindow->SetTitle(text);
    }
    mText = text;
    GiveLooksText();
    if (relayout && mLayout) {
        // A relayout is needed only when an axis's minimum size is measured from the control
        // itself and its text is not clipped.
        const bool xSelf = mLayout->xMinimum.reference == LimitReference::kSelf &&
                           mLayout->xTextOverflow != TextOverflow::kClip;
        const bool ySelf = mLayout->yMinimum.reference == LimitReference::kSelf &&
                           mLayout->yTextOverflow != TextOverflow::kClip;
        if (xSelf || ySelf) {
            UpdateLayout();
        }
    }
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, !mLayout || mLayout->clipToParent);
    return true;
}

int32_t LControl::SetText(const WString& text) {
    // Returns 1 when the text was already equal, S_OK when it changed.
    return UpdateText(text, true) ? S_OK : 1;
}

}  // namespace QV
