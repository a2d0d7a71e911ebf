/*
 * Implements a slider whose thumb moves along a straight track between two hidden marker children,
 * thumbStart and thumbEnd; the thumb is a button cloned from the start marker and placed only by
 * absolute offsets. The normalized value and the thumb position are kept in step both ways:
 * ThumbPosFromValue interpolates between the markers, and ValueAtPoint measures how far along the
 * track a point lies. Dragging projects each mouse move onto the track and takes the value from
 * where the thumb lands, while values set during a drag wait in mDeferredValue until release.
 * Holding the left button on the track steps toward the pointer on idle ticks, and keys and wheels
 * step the user value by one.
 */
#include "RIZozivirod/Controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/ControlParams.h"
#include "RIZozivirod/ControlBase/KeyParam.h"
#include "RIZozivirod/Controls/Button.h"
#include "RIZozivirod/ObjectBase/Holder.h"

namespace QV {

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, so positions round the same way on
// both sides of the origin.
int32_t RoundToIntHalfAway(double value) {
    return static_cast<int32_t>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

PointT<int32_t> RoundedPosition(const LControl& control) {
    return {RoundToIntHalfAway(control.GetFrame().x), RoundToIntHalfAway(control.GetFrame().y)};
}

// Euclidean distance, computed in double so large coordinate differences do not overflow int32.
double TrackDistance(const PointT<int32_t>& a, const PointT<int32_t>& b) {
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

constexpr uint32_t kSliderKeyLeft = 0x20250000;
constexpr uint32_t kSliderKeyUp = 0x20260000;
constexpr uint32_t kSliderKeyRight = 0x20270000;
constexpr uint32_t kSliderKeyDown = 0x20280000;

}  // namespace

LSlider::LSlider(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

LSlider::~LSlider() = default;

// Creation.

RCPtr<LControlDescriptor> LSlider::MakeThumbDescriptor() const {
    // Returns null when there is no factory, no start marker or no layout to copy, and callers
    // then end up with no thumb.
    const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
    if (!factory || !mStart || !mStart->GetDescriptor()) {
        return nullptr;
    }
    const RCPtr<LLayoutDescriptor>& source =
        mStart->GetLayout() ? mStart->GetLayout() : mStart->GetDescriptor()->GetLayout();
    if (!source) {
        return nullptr;
    }
    // The thumb is placed by absolute positions alone.
    RCPtr<LLayoutDescriptor> layout = source->Clone();
    // Docking, anchor and factor are all cleared so that PlaceThumb's offsets alone set the
    // thumb's position within the slider.
    layout->tabStop = 0;
    layout->xDocked = false;
    layout->yDocked = false;
    layout->xPlacement.anchor = 0.0f;
    layout->yPlacement.anchor = 0.0f;
    layout->xPlacement.factor = 0.0f;
    layout->yPlacement.factor = 0.0f;
    return factory->CloneDescriptor(mStart->GetDescriptor(), layout, WString(u"thumb"));
}

void LSlider::BindThumb() {
    if (!mThumb || !mSliderHandler) {
        return;
    }
    // Drag and move notifications from the thumb go to this slider's own handler object, which
    // ReceiveNotification consults before LPanel.
    RCPtr<LNotificationDistributor> thumb(mThumb);
    mSliderHandler->AddHandler(&LSlider::OnThumbMouseMove, thumb, u"NID_MOUSE_MOVE", 0);
    mSliderHandler->AddHandler(&LSlider::OnThumbDragCondition, thumb, u"NID_LEFT_DRAG_CONDITION_CHANGE", 0);
    mThumb->SetKeepPressedLook(true);
}

int32_t LSlider::Initialize() {
    if (LPanel::Initialize() < 0) {
        return E_FAIL;
    }
    mSliderHandler = LNotificationHandler<LSlider>::Create(this);
    // Either marker may be missing: without thumbEnd, EndPos falls back to StartPos, leaving a
    // zero-length track.
    mEnd = FindChild(WString(u"thumbEnd"));
    mStart = FindChild(WString(u"thumbStart"));
    if (mStart) {
        const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent();
        const RCPtr<LControlDescriptor> descriptor = MakeThumbDescriptor();
        RCPtr<LControl> made = factory && descriptor
                                   ? factory->CreateControl(descriptor, RCPtr<LControl>(this))
                                   : RCPtr<LControl>();
        // A created control that is not an LButton leaves mThumb null; CheckClientSizeChange later
        // retries by finding a child named thumb.
        mThumb = RCPtr<LButton>(dynamic_cast<LButton*>(made.Get()));
        if (mThumb) {
            mThumb->SetVisible(true);
            BindThumb();
        }
    }
    CheckClientSizeChange();
    // The default user range runs from 0 to 127; the user-value steps in StepUserValue are
    // measured in this range.
    SetValueRange(0, 127, 0);
    SetDragThreshold(0);
    return S_OK;
}

int32_t LSlider::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    // Children that bring their own descriptor attach as usual; one without a descriptor is
    // accepted only if it is named thumb, and it gets the same thumb descriptor that Initialize
    // builds.
    if (descriptor) {
        return LPanel::AttachChild(child, descriptor);
    }
    if (!child || !(child->GetName() == u"thumb")) {
        return E_FAIL;
    }
    const RCPtr<LControlDescriptor> made = MakeThumbDescriptor();
    if (!made) {
        return E_FAIL;
    }
    const int32_t result = LPanel::AttachChild(child, made);
    child->SetVisible(true);
    return result;
}

int32_t LSlider::PostInitialize() {
    const int32_t result = LPanel::PostInitialize();
    // The markers only set the track's ends and stay hidden. mAnchorOffset defaults to the start
    // marker's centre; a nonzero layout anchor replaces it, e.g. a 20×10 marker gives (10,5), and
    // x anchor 0.25 makes x 5.
    if (mStart) {
        mStart->SetVisible(false);
        const double width = mStart->GetFrame().width;
        const double height = mStart->GetFrame().height;
        mAnchorOffset = {RoundToIntHalfAway(width / 2), RoundToIntHalfAway(height / 2)};
        if (const RCPtr<LLayoutDescriptor>& layout = mStart->GetLayout()) {
            if (layout->xPlacement.anchor != 0.0f) {
                mAnchorOffset.x = RoundToIntHalfAway(layout->xPlacement.anchor * width);
            }
            if (layout->yPlacement.anchor != 0.0f) {
                mAnchorOffset.y = RoundToIntHalfAway(layout->yPlacement.anchor * height);
            }
        }
    }
    if (mEnd) {
        mEnd->SetVisible(false);
    }
    CheckClientSizeChange();
    return result;
}

void LSlider::ReceiveNotification(const RCPtr<LNotificationDistributor>& sender,
                                  const RCPtr<LNotification>& notification) {
    if (!IsCreated()) {
        return;
    }
    // A nonzero result means a slider handler took the notification; the thumb handlers always
    // return 1, so those notifications never reach LPanel.
    if (mSliderHandler && mSliderHandler->HandleNotification(sender, notification) != 0) {
        return;
    }
    LPanel::ReceiveNotification(sender, notification);
}

int32_t LSlider::UnregisterForNotification(const RCPtr<LNotificationDistributor>& distributor,
                                           const WChar* name) {
    if (mSliderHandler) {
        mSliderHandler->RemoveHandler(distributor, name);
    }
    return LPanel::UnregisterForNotification(distributor, name);
}

// Geometry.

PointT<int32_t> LSlider::StartPos() const {
    return mStart ? RoundedPosition(*mStart) : PointT<int32_t>{};
}

PointT<int32_t> LSlider::EndPos() const {
    // Without an end marker the end equals the start, which ProjectPoint and ValueAtPoint treat as
    // having no track.
    return mEnd ? RoundedPosition(*mEnd) : StartPos();
}

PointT<int32_t> LSlider::ThumbPos() const {
    return mThumb ? RoundedPosition(*mThumb) : PointT<int32_t>{};
}

void LSlider::PlaceThumb(int32_t x, int32_t y) {
    if (!mThumb) {
        return;
    }
    LLayoutDescriptor::Placement xPlacement;
    LLayoutDescriptor::Size xSize;
    LLayoutDescriptor::Placement yPlacement;
    LLayoutDescriptor::Size ySize;
    // The current x and y placements are read back so that only the offsets change and the sizes
    // are kept.
    mThumb->GetPlacement(0, xPlacement, xSize);
    mThumb->GetPlacement(1, yPlacement, ySize);
    xPlacement.offset = x;
    yPlacement.offset = y;
    mThumb->SetPlacements(xPlacement, xSize, yPlacement, ySize);
}

PointT<int32_t> LSlider::ProjectPoint(int32_t px, int32_t py) {
    const PointT<int32_t> s = StartPos();
    const PointT<int32_t> e = EndPos();
    const PointT<int32_t> t = ThumbPos();
    if (s.x == e.x && s.y == e.y) {
        return t;  // no track: the thumb stays
    }
    int32_t x = 0;
    int32_t y = 0;
    // On a slanted track the point, less the grab offset, is dropped perpendicularly onto the line
    // y = kx + c; horizontal and vertical tracks are handled separately because k would be zero or
    // infinite.
    if (e.x != s.x && e.y != s.y) {
        // The foot of the perpendicular from the point to the track's line.
        const float k = static_cast<float>(e.y - s.y) / static_cast<float>(e.x - s.x);
        const float c = static_cast<float>(s.y) - static_cast<float>(s.x) * k;
        const float pointX = static_cast<float>(px - mGrabOffset.x);
        const float pointY = static_cast<float>(py - mGrabOffset.y);
        x = RoundToIntHalfAway((pointY - pointX * (-1.0f / k) - c) / (k + 1.0f / k));
        y = RoundToIntHalfAway(static_cast<float>(x) * k + c);
    } else if (e.y == s.y) {
        // On a horizontal track only x follows the pointer and the thumb keeps its current y.
        x = px - mGrabOffset.x;
        y = mThumb ? static_cast<int32_t>(mThumb->GetFrame().y) : s.y;
    } else {
        x = mThumb ? static_cast<int32_t>(mThumb->GetFrame().x) : s.x;
        y = py - mGrabOffset.y;
    }
    // Clamping to the box spanned by the two markers keeps the thumb between them; for a track
    // from (0,0) to (100,0), x = 130 clamps to 100.
    return {std::clamp(x, std::min(s.x, e.x), std::max(s.x, e.x)),
            std::clamp(y, std::min(s.y, e.y), std::max(s.y, e.y))};
}

// Only the distance from the start is measured, so the result depends on the point lying on the
// segment, as ProjectPoint's clamp ensures. For start (0,0), end (100,0) and point (30,0) it gives
// 0.3.
double LSlider::ValueAtPoint(int32_t x, int32_t y) {
    const double length = TrackDistance(StartPos(), EndPos());
    if (length == 0) {
        return GetNormalizedValue();  // markers on one spot: no track to measure along
    }
    return TrackDistance(StartPos(), {x, y}) / length;
}

// Value and thumb.

double LSlider::SetValueAndThumb(double value) {
    // The base class may adjust the value, so the value actually stored is returned rather than
    // the argument.
    LControl::SetNormalizedValue(value);
    ThumbPosFromValue();
    return GetNormalizedValue();
}

void LSlider::ValueFromThumb() {
    if (mThumb) {
        const PointT<int32_t> t = ThumbPos();
        SetValueAndThumb(ValueAtPoint(t.x, t.y));
    }
}

void LSlider::ThumbPosFromValue() {
    // During a drag the thumb follows the pointer, so recomputing it from the rounded value would
    // snap it back; the value is instead derived from the thumb.
    if (mDragging || !mThumb) {
        return;
    }
    const double v = GetNormalizedValue();
    const PointT<int32_t> s = StartPos();
    const PointT<int32_t> e = EndPos();
    // Linear interpolation: start (10,20), end (110,20) and v = 0.25 give (35,20).
    const int32_t x = s.x + RoundToIntHalfAway((e.x - s.x) * v);
    const int32_t y = s.y + RoundToIntHalfAway((e.y - s.y) * v);
    const PointT<int32_t> t = ThumbPos();
    if (x != t.x || y != t.y) {
        PlaceThumb(x, y);
    }
}

double LSlider::SetNormalizedValue(double value) {
    // Outside values arriving during a drag are kept and applied when the drag ends, so they do
    // not fight the pointer.
    if (mDragging) {
        mDeferredValue = value;
        return GetNormalizedValue();
    }
    return SetValueAndThumb(value);
}

void LSlider::CheckClientSizeChange() {
    LPanel::CheckClientSizeChange();
    if (!mThumb) {
        RCPtr<LControl> thumb = FindChild(WString(u"thumb"));
        mThumb = RCPtr<LButton>(dynamic_cast<LButton*>(thumb.Get()));
    }
    if (mThumb) {
        ThumbPosFromValue();
    }
}

// Thumb drag.

void LSlider::SendCapture(bool on) {
    RCPtr<LHolder<bool>> holder(new LHolder<bool>(on));
    LNotificationDistributor::Notify(
        LNotification::Create(u"NID_VALUE_CHANGE_CAPTURE", RCPtr<LRefCountedObject>(holder.Get())));
}

int32_t LSlider::OnThumbDragCondition(const RCPtr<LNotificationDistributor>&,
                                      const RCPtr<LNotification>& notification) {
    auto* param = notification ? dynamic_cast<LConditionsParam*>(notification->GetParam().Get()) : nullptr;
    if (param == nullptr || !mThumb) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    // Bits newly set in on and newly cleared in off give the start and end of the drag.
    const uint32_t on = param->current & ~param->previous;
    const uint32_t off = param->previous & ~param->current;
    if ((on & kLeftDragging) != 0) {
        mDragging = true;
        // The grab offset is where the press landed inside the thumb; ProjectPoint subtracts it so
        // the thumb does not jump to put its corner under the pointer.
        mGrabOffset = {RoundToIntHalfAway(param->origin.x - mThumb->GetFrame().x),
                       RoundToIntHalfAway(param->origin.y - mThumb->GetFrame().y)};
        // -1 marks that no value was deferred; only values in [0,1] are applied on release.
        mDeferredValue = -1;
        SendCapture(true);
    } else if ((off & kLeftDragging) != 0) {
        mDragging = false;
        if (mDeferredValue >= 0 && mDeferredValue <= 1) {
            SetValueAndThumb(mDeferredValue);
        }
        mDeferredValue = -1;
        SendCapture(false);
    }
    return 1;
}

int32_t LSlider::OnThumbMouseMove(const RCPtr<LNotificationDistributor>&,
                                  const RCPtr<LNotification>& notification) {
    auto* param =
        notification ? dynamic_cast<LPointWithModifiersParam*>(notification->GetParam().Get()) : nullptr;
    if (param == nullptr || !mDragging || !mThumb) {
        return 1;
    }
    RCPtr<LControl> hold(this);
    const PointT<int32_t> t = ThumbPos();
    // The move's coordinates are added to the thumb's position, i.e. they are taken relative to
    // the thumb.
    const PointT<int32_t> projected = ProjectPoint(t.x + param->x, t.y + param->y);
    if (projected.x != t.x || projected.y != t.y) {
        PlaceThumb(projected.x, projected.y);
        ValueFromThumb();
    }
    return 1;
}

// Track.

void LSlider::StepTowards(const PointT<int32_t>& point) {
    // The click is shifted by the thumb's anchor so it is compared with the thumb's position and
    // not with the pointer.
    const PointT<int32_t> p{point.x - mAnchorOffset.x, point.y - mAnchorOffset.y};
    const double pointerValue = ValueAtPoint(p.x, p.y);
    const double v = GetNormalizedValue();
    const PointT<int32_t> s = StartPos();
    // A pointer nearer the start than the thumb lowers the value, otherwise raises it, by at most
    // mTrackStep and never past the pointer's value: v = 0.5, step 0.1 and pointer 0.2 give 0.4.
    const double next = TrackDistance(s, p) < TrackDistance(s, ThumbPos())
                            ? std::max(v - mTrackStep, pointerValue)
                            : std::min(v + mTrackStep, pointerValue);
    SetValueAndThumb(next);
}

int32_t LSlider::HandleLeftClick(const RCPtr<LMouseButtonParam>& param) {
    if (param) {
        RCPtr<LControl> hold(this);
        StepTowards({param->x, param->y});
    }
    return S_OK;
}

void LSlider::OnConditionsChanged(const RCPtr<LConditionsParam>& param) {
    LPanel::OnConditionsChanged(param);
    if (!param) {
        return;
    }
    RCPtr<LControl> hold(this);
    const uint32_t on = param->current & ~param->previous;
    const uint32_t off = param->previous & ~param->current;
    // A left drag on the track itself, not the thumb, starts the press-and-hold repeat, which idle
    // ticks drive until the drag ends.
    if ((on & kLeftDragging) != 0) {
        if (IsEnabled(true) && !mTrackHold) {
            mTrackHold = true;
            BeginIdleWork();
            mHoldLastTick = GetApplicationServices().GetTime();
            mHoldTimeToNext = kHoldDelay;
        }
        return;
    }
    if ((off & kLeftDragging) != 0) {
        if (mTrackHold) {
            mTrackHold = false;
            EndIdleWork();
        }
        return;
    }
    // The look indices used here are 0 for normal, 1 for focused and 2 for disabled; losing focus
    // also ends a held key with a key-up notification.
    if ((off & kContainsFocus) != 0) {
        if (mKeyHeld) {
            mKeyHeld = false;
            LNotificationDistributor::Notify(LNotification::Create(u"NID_VALUE_CHANGE_KEY_UP", nullptr));
        }
        SelectLook(IsEnabled(true) ? 0 : 2);
    } else if ((on & kContainsFocus) != 0) {
        SelectLook(1);
    }
    if (((on | off) & kEnabled) != 0) {
        SelectLook((param->current & kEnabled) == 0 ? 2 : ContainsFocus() ? 1 : 0);
    }
}

void LSlider::OnIdleTick() {
    LPanel::OnIdleTick();
    // Repeats only while held, hovered or highlighted, and enabled; moving the pointer away pauses
    // stepping without ending the hold.
    if (!mTrackHold || (GetConditions() & kHoverOrHighlighted) == 0 || !IsEnabled(true)) {
        return;
    }
    const double now = GetApplicationServices().GetTime();
    // A countdown by elapsed time: the first step comes after kHoldDelay, and each later one after
    // kHoldInterval.
    mHoldTimeToNext -= now - mHoldLastTick;
    mHoldLastTick = now;
    if (mHoldTimeToNext > 0) {
        return;
    }
    mHoldTimeToNext = kHoldInterval;
    RCPtr<IRootWindow> window = GetRootWindow();
    if (window) {
        RCPtr<LControl> hold(this);
        const PointT<int32_t> pointer = window->GetCursorPos();
        const PointT<double> origin = GetRectInWindow();
        // The cursor is converted to slider-local coordinates by subtracting the slider's
        // rectangle origin in the window.
        StepTowards({pointer.x - RoundToIntHalfAway(origin.x), pointer.y - RoundToIntHalfAway(origin.y)});
    }
}

// Keys and wheel.

void LSlider::StepUserValue(double delta) {
    // The step of one is in user-value units, converted to normalized form before it goes through
    // SetNormalizedValue, so it is deferred during a drag.
    SetNormalizedValue(NormalizedFromValue(GetValue() + delta));
}

void LSlider::HandleUnprocessedKey(const RCPtr<LKeyParam>& param) {
    if (param) {
        const uint32_t code = param->key.GetCode() & ~KeyCode::kExtraBit;
        const uint32_t key = (code & KeyCode::kVirtualKeyMask) >> 16;
        RCPtr<LControl> hold(this);
        // A release, with the down bit clear, of a key in 37–40 ends the held state and reports
        // key-up, whatever the value was.
        if ((code & KeyCode::kDownBit) == 0 && key >= 37 && key <= 40) {
            mKeyHeld = false;
            LNotificationDistributor::Notify(
                LNotification::Create(u"NID_VALUE_CHANGE_KEY_UP", RCPtr<LRefCountedObject>(param.Get())));
            return;
        }
        double delta = 0;
        if (code == kSliderKeyUp || code == kSliderKeyRight) {
            delta = 1;
        } else if (code == kSliderKeyLeft || code == kSliderKeyDown) {
            delta = -1;
        }
        if (delta != 0) {
            // The key-down notification goes out only on the first press of a hold; repeats only
            // step the value.
            if (!mKeyHeld) {
                mKeyHeld = true;
                LNotificationDistributor::Notify(LNotification::Create(
                    u"NID_VALUE_CHANGE_KEY_DOWN", RCPtr<LRefCountedObject>(param.Get())));
            }
            StepUserValue(delta);
            return;
        }
    }
    LPanel::HandleUnprocessedKey(param);
}

int32_t LSlider::HandleMouseWheel(const RCPtr<LMouseWheelParam>& param) {
    if (param) {
        RCPtr<LControl> hold(this);
        // Direction 1 raises the value and any other direction lowers it; the horizontal wheel
        // below raises it only on direction 3.
        StepUserValue(param->direction == 1 ? 1 : -1);
    }
    return S_OK;
}

int32_t LSlider::HandleMouseHWheel(const RCPtr<LMouseWheelParam>& param) {
    if (param) {
        RCPtr<LControl> hold(this);
        StepUserValue(param->direction == 3 ? 1 : -1);
    }
    return S_OK;
}

}  // namespace QV
