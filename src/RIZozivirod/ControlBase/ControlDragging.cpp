/*
 * Drag handling runs in three calls. BeginDrag takes a snapshot of the control's size, its
 * placements and its parent's scroll offset. DragBy turns each pointer move into a displacement
 * from mDragOrigin and applies it according to mDragMode. EndDrag undoes what BeginDrag changed
 * and delivers any drop. The snapshot is created lazily and shared by these steps. Moves near an
 * edge ask the parent or a drop target for a scroll animation; StepScrollAnimations advances those
 * animations, replays DragBy for the control driving one, and slows the kinetic scrolls that
 * StartKineticScroll began.
 */
#include <algorithm>
#include <cmath>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/PointerParams.h"

// What a control does once a pressed left button has passed the drag threshold: it moves,
// resizes itself, scrolls its own content or is carried onto a drop target; and the idle-time
// scrolling that auto-scroll zones and kinetic releases drive.

namespace QV {

namespace {

// Depth of the auto-scroll zone at a view's or a client area's edges, in the same units as
// positions.
constexpr double kZone = 30.0;
// Lowest release speed per second on an axis for a kinetic scroll to start.
constexpr double kKineticMinimumSpeed = 1000.0;
// Speed a kinetic scroll loses per second once its first second is over.
constexpr double kDeceleration = 1000.0;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double value) {
    return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

// A control without a layout counts as not docked on either axis.
bool IsDockedPlacement(const LControl& control, int32_t axis) {
    const RCPtr<LLayoutDescriptor>& layout = control.GetLayout();
    return layout && (axis == 0 ? layout->xDocked : layout->yDocked);
}

// One axis of a drag inside the parent's view: a displacement d within the auto-scroll zone at
// the edge of the view the pointer is nearer to asks for scrolling, by how far it reaches into
// the zone (negative towards the start). The zone narrows by what the allowed range leaves
// beyond the view.
void AskAtViewEdge(double pointer, double d, double minD, double maxD, double viewStart, double viewLength,
                   double allowedStart, double allowedLength, bool& ask, double& overshoot) {
    if (pointer >= viewStart + viewLength / 2) {
        // With a view 0 to 500, an allowed range ending at 520 gives 30 - 20 = 10, and one ending
        // at 460 gives 70, clamped to 30. With maxD 400 and zone 30, a d of 390 overshoots by 20.
        const double zone =
            std::clamp(kZone + (viewStart + viewLength - (allowedStart + allowedLength)), 0.0, kZone);
        if (d > maxD - zone) {
            ask = true;
            overshoot = d - (maxD - zone);
        }
    } else {
        const double zone = std::clamp(kZone - (viewStart - allowedStart), 0.0, kZone);
        if (d < minD + zone) {
            ask = true;
            overshoot = -((minD + zone) - d);
        }
    }
}

// One axis of a drop target's client area: the pointer at position within the zone at its end
// (when the target scrolls that way) or at its start asks for scrolling.
void AskAtClientEdge(bool towardsEnd, bool towardsStart, double position, double length, bool& ask,
                     double& overshoot) {
    // The end is checked first: with length 200, position 185 overshoots by 15 and position 10 by
    // -20.
    if (towardsEnd && position > length - kZone) {
        ask = true;
        overshoot = position - (length - kZone);
    } else if (towardsStart && position < kZone) {
        ask = true;
        overshoot = -(kZone - position);
    }
}

}  // namespace

// State of one drag. position and extent hold the placement and size offsets per axis. wasDocked
// starts true, so EndDrag changes no axis that BeginDrag did not switch to docked. dropTarget is
// set only in mode 1.
struct LControl::DragSnapshot {
    PointT<double> size;
    PointT<double> parentOffset;
    double position[2] = {0, 0};
    double extent[2] = {0, 0};
    bool inDrag = false;
    bool wasUnclipped = false;
    bool wasDocked[2] = {true, true};
    RCPtr<LControl> dropTarget;
};

void LControl::DragSnapshotDeleter::operator()(DragSnapshot* snapshot) const {
    delete snapshot;
}

// Created on first use and kept for later drags.
LControl::DragSnapshot& LControl::Snapshot() {
    if (!mDragSnapshot) {
        mDragSnapshot.reset(new DragSnapshot());
    }
    return *mDragSnapshot;
}

// Records the frame size, the parent's scroll offset (zero without a parent) and each axis's
// placement and size offsets; MoveByDrag and ResizeByDrag add displacements to these values.
void LControl::TakeDragSnapshot() {
    DragSnapshot& snapshot = Snapshot();
    snapshot.size = {mFrame.width, mFrame.height};
    snapshot.parentOffset = mParent != nullptr ? mParent->mScrollOffset : PointT<double>{};
    for (int32_t axis = 0; axis < 2; ++axis) {
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        GetPlacement(axis, placement, size);
        snapshot.position[axis] = placement.offset;
        snapshot.extent[axis] = size.offset;
    }
}

// Only stores the mode and the edge bits; BeginDrag and DragBy read them.
int32_t LControl::SetDragMode(int32_t mode, uint32_t edges) {
    mDragMode = mode;
    mDragEdges = edges;
    return S_OK;
}

// Returns 1 and changes nothing unless the left button is dragging. In mode 1, clipping is
// switched off, and each axis that is not docked becomes docked with its offset set to the frame
// position minus the parent's scroll offset: a frame at x 120 in a parent scrolled by 40 gets
// offset 80. The snapshot is taken again afterwards so that it holds those offsets.
int32_t LControl::BeginDrag() {
    if (!mLeftDragging) {
        return 1;
    }
    TakeDragSnapshot();
    DragSnapshot& snapshot = Snapshot();
    if (mDragMode == 1) {
        snapshot.dropTarget = nullptr;
        snapshot.wasUnclipped = !ClipsToParent();
        SetClipToParent(false);
        for (int32_t axis = 0; axis < 2; ++axis) {
            snapshot.wasDocked[axis] = IsDockedPlacement(*this, axis);
            if (!snapshot.wasDocked[axis]) {
                LLayoutDescriptor::Placement placement;
                LLayoutDescriptor::Size size;
                GetPlacement(axis, placement, size);
                (axis == 0 ? mLayout->xDocked : mLayout->yDocked) = true;
                placement.offset =
                    (axis == 0 ? mFrame.x : mFrame.y) -
                    (mParent != nullptr ? (axis == 0 ? mParent->mScrollOffset.x : mParent->mScrollOffset.y)
                                        : 0.0);
                SetPlacement(axis, placement, size);
            }
        }
        TakeDragSnapshot();
    }
    return S_OK;
}

// Folds the current displacement into the origin and retakes the snapshot, so later displacements
// start from zero at the present position.
int32_t LControl::ResetDragOrigin() {
    mDragOrigin.x += mDragDisplacement.x;
    mDragOrigin.y += mDragDisplacement.y;
    TakeDragSnapshot();
    return S_OK;
}

// A null parameter gives E_INVALIDARG. The displacement is the pointer in the parent's coordinates
// minus mDragOrigin, so frame x 50, pointer x 10 and origin 40 give 20. Only modes 2 to 6 are
// constrained. hold and parent keep both controls referenced through the callbacks, and inDrag is
// true only while the move is handled.
int32_t LControl::DragBy(const RCPtr<LPointWithModifiersParam>& param) {
    if (!param) {
        return E_INVALIDARG;
    }
    if (mParent == nullptr) {
        // Every mode reads the parent's view, range or scroll offset.
        OnDragMoved(param);
        return S_OK;
    }
    RCPtr<LControl> hold = Self();
    RCPtr<LControl> parent(mParent);
    DragSnapshot& snapshot = Snapshot();
    snapshot.inDrag = true;
    // The pointer in the window, taken before the control moves under it.
    const PointT<double> origin = GetRectInWindow();
    const PointT<double> inWindow{origin.x + param->x, origin.y + param->y};
    PointT<double> displacement{mFrame.x + param->x - mDragOrigin.x, mFrame.y + param->y - mDragOrigin.y};
    AutoScrollAsk ask;
    if (mDragMode >= 2 && mDragMode <= 6) {
        ConstrainDragDisplacement(*parent, PointT<double>{mFrame.x + param->x, mFrame.y + param->y},
                                  displacement, ask);
    }
    // How far the parent has scrolled since the snapshot; MoveByDrag and ResizeByDrag take it off
    // docked axes.
    const PointT<double> scrollChange{parent->mScrollOffset.x - snapshot.parentOffset.x,
                                      parent->mScrollOffset.y - snapshot.parentOffset.y};
    if (mDragMode >= 1 && mDragMode <= 3) {
        MoveByDrag(displacement, scrollChange);
    } else if (mDragMode == 4 || mDragMode == 5) {
        ResizeByDrag(displacement, scrollChange);
    } else if (mDragMode == 6) {
        ScrollContentByDrag(*parent, displacement, hold);
    }
    // Mode 1 gets its scroll request only from the drop target's edges, and only a present target
    // is asked; the second check reads the target again and keeps it referenced for the request.
    if (mDragMode == 1) {
        TrackDropTarget(inWindow);
        if (snapshot.dropTarget) {
            AskDropTargetToScroll(inWindow, hold, ask);
        }
        if (snapshot.dropTarget) {
            RCPtr<LControl> target = snapshot.dropTarget;
            RequestAutoScroll(target.Get(), ask.asks, ask.overshoot);
        }
    } else if (mDragMode == 3 || mDragMode == 5) {
        // Modes 3 and 5 ask the parent to scroll, using what ConstrainDragDisplacement found at
        // its view's edges.
        RequestAutoScroll(parent.Get(), ask.asks, ask.overshoot);
    }
    OnDragMoved(param);
    snapshot.inDrag = false;
    return S_OK;
}

// The view is taken in the parent's content coordinates by adding the parent's scroll offset, and
// ConstrainDragRect may change it into the allowed rect. The bounds are the displacements that
// bring the pointer to the allowed edges.
void LControl::ConstrainDragDisplacement(LControl& parent, const PointT<double>& pointer,
                                         PointT<double>& displacement, AutoScrollAsk& ask) {
    const DragSnapshot& snapshot = Snapshot();
    RectT<double> view;
    parent.GetViewRect(view);
    view.x += parent.mScrollOffset.x;
    view.y += parent.mScrollOffset.y;
    RectT<double> allowed = view;
    ConstrainDragRect(allowed);
    double minX = allowed.x - mDragOrigin.x;
    double maxX = allowed.x + allowed.width - mDragOrigin.x;
    double minY = allowed.y - mDragOrigin.y;
    double maxY = allowed.y + allowed.height - mDragOrigin.y;
    if (mDragMode == 4 || mDragMode == 5) {
        // A resized control keeps at least one pixel.
        if ((mDragEdges & 4) != 0) {
            minX = std::max(minX, 1 - snapshot.size.x);
        }
        if ((mDragEdges & 8) != 0) {
            maxX = std::min(maxX, snapshot.size.x - 1);
        }
        if ((mDragEdges & 0x20) != 0) {
            minY = std::max(minY, 1 - snapshot.size.y);
        }
        if ((mDragEdges & 0x10) != 0) {
            maxY = std::min(maxY, snapshot.size.y - 1);
        }
    }
    if (mDragMode == 3 || mDragMode == 5) {
        // x is asked for when any of bits 1, 4 or 8 is set, and y when any of bits 2, 0x10 or 0x20
        // is set.
        if ((mDragEdges & (1 | 4 | 8)) != 0) {
            AskAtViewEdge(pointer.x, displacement.x, minX, maxX, view.x, view.width, allowed.x, allowed.width,
                          ask.asks[0], ask.overshoot[0]);
        }
        if ((mDragEdges & (2 | 0x10 | 0x20)) != 0) {
            AskAtViewEdge(pointer.y, displacement.y, minY, maxY, view.y, view.height, allowed.y,
                          allowed.height, ask.asks[1], ask.overshoot[1]);
        }
    }
    if (mDragMode <= 5) {
        // A displacement held at a bound asks for no scrolling on its axis.
        const double cx = std::clamp(displacement.x, minX, std::max(minX, maxX));
        const double cy = std::clamp(displacement.y, minY, std::max(minY, maxY));
        if (cx != displacement.x) {
            ask.asks[0] = false;
        }
        if (cy != displacement.y) {
            ask.asks[1] = false;
        }
        displacement = {cx, cy};
    }
}

// Only a docked axis takes the parent's scroll change into account; any other axis gets zero.
double LControl::DockedScrollChange(int32_t axis, const PointT<double>& scrollChange) const {
    return IsDockedPlacement(*this, axis) ? (axis == 0 ? scrollChange.x : scrollChange.y) : 0.0;
}

// Moves only the axes whose move bit is set (1 for x, 2 for y), each from its snapshot offset, so
// repeated calls do not accumulate.
void LControl::MoveByDrag(const PointT<double>& displacement, const PointT<double>& scrollChange) {
    const DragSnapshot& snapshot = Snapshot();
    mDragDisplacement = displacement;
    for (int32_t axis = 0; axis < 2; ++axis) {
        if ((mDragEdges & (axis == 0 ? 1u : 2u)) == 0) {
            continue;
        }
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        GetPlacement(axis, placement, size);
        // A snapshot offset of 80, a displacement of 20 and a parent scrolled by 30 since the
        // snapshot give 70 on a docked axis and 100 on any other.
        placement.offset = snapshot.position[axis] + (axis == 0 ? displacement.x : displacement.y) -
                           DockedScrollChange(axis, scrollChange);
        SetPlacement(axis, placement, size);
    }
}

// With the grow bit (4 for x, 0x20 for y), only the size follows the displacement. Otherwise the
// move bit (8, 0x10) moves the start and shrinks the size by the same amount so the far edge
// stays: extent 100 and displacement 30 give offset +30 and size 70. When both bits are set, the
// grow bit wins.
void LControl::ResizeByDrag(const PointT<double>& displacement, const PointT<double>& scrollChange) {
    const DragSnapshot& snapshot = Snapshot();
    mDragDisplacement = displacement;
    for (int32_t axis = 0; axis < 2; ++axis) {
        const uint32_t growEdge = axis == 0 ? 4u : 0x20u;
        const uint32_t moveEdge = axis == 0 ? 8u : 0x10u;
        const double d = axis == 0 ? displacement.x : displacement.y;
        if ((mDragEdges & (growEdge | moveEdge)) == 0) {
            continue;
        }
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        GetPlacement(axis, placement, size);
        if ((mDragEdges & growEdge) != 0) {
            size.offset = snapshot.extent[axis] + d;
        } else {
            placement.offset = snapshot.position[axis] + d - DockedScrollChange(axis, scrollChange);
            size.offset = snapshot.extent[axis] - d;
        }
        SetPlacement(axis, placement, size);
    }
}

void LControl::ScrollContentByDrag(LControl& parent, const PointT<double>& displacement,
                                   const RCPtr<LControl>& hold) {
    RectT<double> range;
    parent.GetScrollRange(range, hold);
    // The milliseconds between the last two moves, in seconds; the unsigned cast keeps a wrapped
    // tick count positive. When no time has passed the move is dropped and mDragDisplacement is
    // kept, so its movement counts with the next move.
    const double dt = static_cast<double>(static_cast<uint32_t>(mMoveTime - mPreviousMoveTime)) / 1000.0;
    if (dt <= 0) {
        return;
    }
    PointT<double> offset = mScrollOffset;
    bool moved = false;
    for (int32_t axis = 0; axis < 2; ++axis) {
        // Content moves against the change in displacement: a pointer 10 further right lowers the
        // offset by 10.
        const double movement =
            axis == 0 ? mDragDisplacement.x - displacement.x : mDragDisplacement.y - displacement.y;
        ScrollAxis& state = mScrollAxes[axis];
        // The release's kinetic speed: the mean of this move's and the last one's when they follow
        // closely.
        const double velocity = movement / dt;
        // A previous speed of 800 and a new one of 1200, less than 0.2 s apart, give 1000.
        state.velocity = state.velocity != 0 && dt < 0.2 ? (state.velocity + velocity) / 2 : velocity;
        if ((mDragEdges & (axis == 0 ? 1u : 2u)) != 0 && movement != 0) {
            double& value = axis == 0 ? offset.x : offset.y;
            const double start = axis == 0 ? range.x : range.y;
            const double length = axis == 0 ? range.width : range.height;
            // The offset stays within the parent's scroll range, and at its start when the length
            // is negative.
            value = std::clamp(value + movement, start, std::max(start, start + length));
            moved = true;
        }
    }
    if (moved) {
        SetScrollOffset(offset);
    }
    mDragDisplacement = displacement;
}

// Bits from the target's GetDragData say which edges scroll: 4 and 8 the x end and start, 0x20 and
// 0x10 the y end and start; zero leaves ask unchanged. The pointer is mapped into the target and
// measured from its client origin.
void LControl::AskDropTargetToScroll(const PointT<double>& inWindow, const RCPtr<LControl>& hold,
                                     AutoScrollAsk& ask) {
    const RCPtr<LControl>& target = Snapshot().dropTarget;
    const uint32_t bits = target->GetDragData(hold);
    if (bits == 0) {
        return;
    }
    const PointT<double> local = target->MapPointFrom(nullptr, inWindow);
    const RectT<double> client = target->GetClientRect(-1);
    AskAtClientEdge((bits & 4) != 0, (bits & 8) != 0, local.x - client.x, client.width, ask.asks[0],
                    ask.overshoot[0]);
    AskAtClientEdge((bits & 0x20) != 0, (bits & 0x10) != 0, local.y - client.y, client.height, ask.asks[1],
                    ask.overshoot[1]);
}

// With no asks both axes stop. Otherwise each asked axis scrolls within the scroller's range at a
// speed that grows with the overshoot, and each other axis stops.
void LControl::RequestAutoScroll(LControl* scroller, const bool asks[2], const double overshoot[2]) {
    if (scroller == nullptr) {
        return;
    }
    if (!asks[0] && !asks[1]) {
        scroller->StopScrollAnimation(0);
        scroller->StopScrollAnimation(1);
        return;
    }
    RectT<double> range;
    RCPtr<LControl> self = Self();
    scroller->GetScrollRange(range, self);
    for (int32_t axis = 0; axis < 2; ++axis) {
        if (!asks[axis]) {
            scroller->StopScrollAnimation(axis);
            continue;
        }
        const double depth = std::fabs(overshoot[axis]);
        // An overshoot of -10 gives -165, and 0 gives 15.
        const double speed = (depth + 1) * 15 * (overshoot[axis] < 0 ? -1 : 1);
        const double start = axis == 0 ? range.x : range.y;
        const double length = axis == 0 ? range.width : range.height;
        scroller->StartScrollAnimation(axis, speed, start + length, start, self);
    }
}

// Without a root window nothing is tracked. The control found under the rounded pointer picks the
// drop target through FindDropTarget.
void LControl::TrackDropTarget(const PointT<double>& pointer) {
    RCPtr<IRootWindow> window = GetRootWindow();
    if (!window) {
        return;
    }
    RCPtr<LControl> self = Self();
    DragSnapshot& snapshot = Snapshot();
    RCPtr<LControl> found;
    {
        // The flag guard on this control is scoped to the hit test alone.
        CAutoControlFlag excluded(self);
        PointT<int32_t> local;
        found = window->HitTest(
            {static_cast<int32_t>(std::lround(pointer.x)), static_cast<int32_t>(std::lround(pointer.y))},
            local, false);
    }
    RCPtr<LControl> target = found ? found->FindDropTarget(self, pointer) : nullptr;
    PointT<double> point = pointer;
    if (target) {
        point = target->MapPointFrom(nullptr, pointer);
    }
    // On a change, the old target stops scrolling and gets OnDragLeave before the new one gets
    // OnDragEnter and the drop cursor. OnDragOver then goes to the current target on every move,
    // in its own coordinates; with no target, the no-drop cursor is set each time.
    if (target.Get() != snapshot.dropTarget.Get()) {
        if (RCPtr<LControl> old = snapshot.dropTarget) {
            old->StopScrollAnimation(0);
            old->StopScrollAnimation(1);
            old->OnDragLeave(self);
        }
        snapshot.dropTarget = target;
        if (target) {
            window->SetCursor(GetApplicationServices().GetCursor(u"UI_CURSOR_DROP_MOVE"));
            target->OnDragEnter(self);
        }
    }
    if (target) {
        target->OnDragOver(self, point);
    } else {
        window->SetCursor(GetApplicationServices().GetCursor(u"UI_CURSOR_NO_DROP"));
    }
}

// Base hook called at the end of each DragBy that has a parameter, after the control has moved; it
// does nothing.
void LControl::OnDragMoved(const RCPtr<LPointWithModifiersParam>&) {}

// Outside mode 1, only the parent's scroll animations are stopped. Mode 1 restores the arrow
// cursor and switches clipping back on if it was on at BeginDrag. Each axis that BeginDrag docked
// is turned back, adding the parent's scroll offset to undo BeginDrag's subtraction, and wasDocked
// is reset so a second call changes nothing. A target gets OnDrop and then OnDragLeave; OnDrop's
// result is not used.
int32_t LControl::EndDrag() {
    RCPtr<LControl> self = Self();
    DragSnapshot& snapshot = Snapshot();
    if (mDragMode != 1) {
        if (mParent != nullptr) {
            mParent->StopScrollAnimation(0);
            mParent->StopScrollAnimation(1);
        }
        return S_OK;
    }
    if (RCPtr<IRootWindow> window = GetRootWindow()) {
        window->SetCursor(GetApplicationServices().GetCursor(u"UI_CURSOR_ARROW"));
    }
    if (!snapshot.wasUnclipped) {
        SetClipToParent(true);
    }
    for (int32_t axis = 0; axis < 2; ++axis) {
        if (snapshot.wasDocked[axis]) {
            continue;
        }
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size size;
        GetPlacement(axis, placement, size);
        (axis == 0 ? mLayout->xDocked : mLayout->yDocked) = false;
        placement.offset +=
            mParent != nullptr ? (axis == 0 ? mParent->mScrollOffset.x : mParent->mScrollOffset.y) : 0.0;
        SetPlacement(axis, placement, size);
        snapshot.wasDocked[axis] = true;
    }
    if (RCPtr<LControl> target = snapshot.dropTarget) {
        target->StopScrollAnimation(0);
        target->StopScrollAnimation(1);
        target->OnDrop(self);
        target->OnDragLeave(self);
        snapshot.dropTarget = nullptr;
    }
    return S_OK;
}

// Base: no edge bits, so a drop target of this class never scrolls; the hooks below do nothing,
// and OnDrop refuses with E_FAIL.
uint32_t LControl::GetDragData(const RCPtr<LControl>&) {
    return 0;
}
void LControl::ConstrainDragRect(RectT<double>&) {}
void LControl::OnDragEnter(const RCPtr<LControl>&) {}
void LControl::OnDragOver(const RCPtr<LControl>&, const PointT<double>&) {}
void LControl::OnDragLeave(const RCPtr<LControl>&) {}
int32_t LControl::OnDrop(const RCPtr<LControl>&) {
    return E_FAIL;
}

// Kinetic scrolling: a fast release keeps the content moving at the release speed for a second,
// then slows it down until it stops.

void LControl::StartKineticScroll() {
    RectT<double> range;
    GetScrollRange(range, Self());
    for (int32_t axis = 0; axis < 2; ++axis) {
        if ((mDragEdges & (axis == 0 ? 1u : 2u)) == 0) {
            continue;
        }
        const double velocity = mScrollAxes[axis].velocity;
        if (std::fabs(velocity) >= kKineticMinimumSpeed) {
            StartScrollAnimation(axis, velocity, axis == 0 ? range.width : range.height, 0, nullptr);
            mScrollAxes[axis].kinetic = true;
        }
    }
}

void LControl::StepScrollAnimations() {
    for (int32_t axis = 0; axis < 2; ++axis) {
        ScrollAxis& state = mScrollAxes[axis];
        if (!state.animating) {
            continue;
        }
        const double now = GetApplicationServices().GetTime();
        const double elapsed = now - state.lastTime;
        // Only whole steps move: speed 165 over 0.016 s gives 2.64, which moves 3.
        const double step = RoundHalfAway(state.speed * elapsed);
        state.lastTime = now;
        if (step != 0) {
            PointT<double> offset = mScrollOffset;
            double& value = axis == 0 ? offset.x : offset.y;
            value = std::clamp(value + step, state.minimum, std::max(state.minimum, state.maximum));
            SetScrollOffset(offset);
            // A driving control is moved again to the cursor, given relative to its own window
            // rect, so a dragged control follows the content as it scrolls.
            if (RCPtr<LControl> driver = state.driver) {
                if (RCPtr<IRootWindow> window = GetRootWindow()) {
                    const PointT<int32_t> cursor = window->GetCursorPos();
                    const PointT<double> origin = driver->GetRectInWindow();
                    driver->DragBy(RCPtr<LPointWithModifiersParam>(
                        new LPointWithModifiersParam(static_cast<int32_t>(RoundHalfAway(cursor.x - origin.x)),
                                                     static_cast<int32_t>(RoundHalfAway(cursor.y - origin.y)),
                                                     window->GetKeyModifiers(), 0)));
                }
            }
        }
        // animating is read again after the driven DragBy. Once a second has passed since the
        // release, each step takes round(1000 times elapsed) off the speed: 1500 over 0.016 s
        // drops to 1484, and at zero or below the axis stops.
        if (state.kinetic && state.animating) {
            const uint32_t sinceRelease = GetApplicationServices().GetTimeMs() - mReleaseTime;
            if (sinceRelease > 1000) {
                const double cut = RoundHalfAway(kDeceleration * elapsed);
                const double magnitude = std::fabs(state.speed) - cut;
                if (magnitude <= 0) {
                    StopScrollAnimation(axis);
                } else {
                    state.speed = state.speed < 0 ? -magnitude : magnitude;
                }
            }
        }
    }
}

}  // namespace QV
