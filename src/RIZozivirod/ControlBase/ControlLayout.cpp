/*
 * Computes a control's frame from its layout descriptor and keeps the control tree consistent when
 * frames, placements or scroll offsets change. UpdateLayout asks LayoutAgainstParent for a rect
 * and passes the snapped result to SetRect. LayoutAgainstParent gathers root-window context for
 * top-level controls, delegates to LayoutEngine, then applies the minimum and maximum sizes.
 * SetRect stores the frame, invalidates the old and new areas, re-lays out the children on a size
 * change, walks later siblings in creation order and notifies the parent. mReapplying guards these
 * re-entrant passes, and every placement and limit setter writes the descriptor before running its
 * pass.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "RIZozivirod/ControlBase/Control.h"

#include "RIZozivirod/ControlBase/LayoutEngine.h"

namespace QV {

namespace {

constexpr double kLimit = 4503599627370496.0;  // 2^52

// Keeps a window offset within ±kLimit before MapPointFrom adds it to a point.
double Clamp52(double value) {
    return std::clamp(value, -kLimit, kLimit);
}

// Used by SetScrollOffset so scroll offsets are whole numbers; std::round rounds halves away from
// zero, so 2.5 gives 3 and -2.5 gives -3.
PointT<double> RoundPoint(const PointT<double>& point) {
    return {std::round(point.x), std::round(point.y)};
}

// Field-by-field equality of descriptor records, used by the setters to tell whether the layout
// pass rewrote what was just stored.
bool Same(const LLayoutDescriptor::Placement& a, const LLayoutDescriptor::Placement& b) {
    return a.anchor == b.anchor && a.reference == b.reference && a.referenceName == b.referenceName &&
           a.factor == b.factor && a.offset == b.offset;
}

bool Same(const LLayoutDescriptor::Size& a, const LLayoutDescriptor::Size& b) {
    return a.reference == b.reference && a.referenceName == b.referenceName && a.factor == b.factor &&
           a.offset == b.offset;
}

bool Same(const LLayoutDescriptor::Limit& a, const LLayoutDescriptor::Limit& b) {
    return a.reference == b.reference && a.referenceName == b.referenceName && a.factor == b.factor &&
           a.offset == b.offset;
}

// A control with no layout descriptor is never docked; docked controls are left out of
// ChildrenBounds and re-laid out when their parent scrolls.
bool IsDocked(const LControl& control) {
    const RCPtr<LLayoutDescriptor>& layout = control.GetLayout();
    return layout && (layout->xDocked || layout->yDocked);
}

}  // namespace

// Returns E_FAIL without a descriptor, a negative engine code unchanged, or else SetRect's result,
// which is 1 when the snapped frame equals the current one; SetRect's sibling walk relies on that
// 1.
int32_t LControl::UpdateLayout() {
    if (!mLayout) {
        return E_FAIL;
    }
    RectT<double> rect = mFrame;
    const int32_t computed = LayoutAgainstParent(rect);
    if (computed < 0) {
        return computed;
    }
    // Snapping happens after the min/max limits, so the stored frame lands on pixel boundaries.
    rect = rect.SnapToPixels();
    return SetRect({rect.x, rect.y}, {rect.width, rect.height});
}

// Top-level controls get screen, window and pointer context from their root window; child controls
// pass empty values and mParent to the engine.
int32_t LControl::LayoutAgainstParent(RectT<double>& rect) {
    RectT<double> screen;
    PointT<double> windowSize;
    PointT<double> basePoint;
    if (mParent == nullptr) {
        RCPtr<IRootWindow> window = mRootWindow;
        // A top-level control that is already created but has no window cannot be laid out; one
        // not yet created proceeds with all-zero context.
        if (!window && mCreated) {
            return E_FAIL;
        }
        if (window) {
            IApplicationServices& services = GetApplicationServices();
            const RectT<int32_t> client = window->GetRect();
            const RectT<int32_t> work = services.GetWorkArea();
            const PointT<int32_t> mouse = services.GetMousePosition();
            // The work area is shifted by the negated client origin, which puts it in client
            // coordinates; for a client at (100, 50) the screen rect starts at (-100, -50).
            screen = {-Int32ToDouble(client.x), -Int32ToDouble(client.y), Int32ToDouble(work.width),
                      Int32ToDouble(work.height)};
            windowSize = {Int32ToDouble(client.width), Int32ToDouble(client.height)};
            // Pointer in client coordinates: a pointer at (130, 70) over a client at (100, 50)
            // gives a base point of (30, 20).
            basePoint = {Int32ToDouble(mouse.x) - client.x, Int32ToDouble(mouse.y) - client.y};
        }
    }
    const int32_t result =
        LayoutEngine::ComputeFrame(mLayout.Get(), mParent, screen, windowSize, basePoint, rect);
    if (result < 0) {
        return result;
    }
    PointT<double> position{rect.x, rect.y};
    PointT<double> size{rect.width, rect.height};
    // Limits are applied after the engine's result, minimum first, and may change both position
    // and size because both are passed by reference.
    LayoutEngine::ApplyMinimumSize(*this, position, size);
    LayoutEngine::ApplyMaximumSize(*this, position, size);
    rect = {position.x, position.y, size.x, size.y};
    return S_OK;
}

// Index -1 makes GetClientRect use the current look (see GetLook).
RectT<double> LControl::GetLayoutClientRect() const {
    return const_cast<LControl*>(this)->GetClientRect(-1);
}

const ILayoutControl* LControl::GetLayoutChild(uint32_t index) const {
    return mChildren.GetAt(index, kOrderCreation).Get();
}

// Searches from the most recently created child backwards, so when names are duplicated the last
// created child wins.
const ILayoutControl* LControl::FindLayoutChild(const WString& name) const {
    for (uint32_t i = mChildren.GetCount(); i-- > 0;) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderCreation);
        if (child->mName == name) {
            return child.Get();
        }
    }
    return nullptr;
}

// Returns 1 with no side effects when position and size exactly equal the frame.
int32_t LControl::SetRect(const PointT<double>& position, const PointT<double>& size) {
    if (position.x == mFrame.x && position.y == mFrame.y && size.x == mFrame.width &&
        size.y == mFrame.height) {
        return 1;
    }
    // Holds a reference to this control while the invalidation and notification callbacks below
    // run.
    RCPtr<LControl> hold = Self();
    // Caches the client rect before the frame changes; CheckClientSizeChange drops the cache at
    // the end.
    UpdateClientRectCache();
    constexpr double kTolerance = 2.220446049250313e-15;
    // Differences below kTolerance on both axes count as no size change, so a pure move does not
    // re-lay out the children.
    const bool sizeChanged =
        !(std::fabs(size.x - mFrame.width) < kTolerance && std::fabs(size.y - mFrame.height) < kTolerance);
    const bool clip = mLayout ? mLayout->clipToParent : true;

    // Invalidates the old area before the frame is replaced, and the new area further down, so
    // both get repainted.
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, clip);
    if (mUnclippedDescendantCount > 0) {
        InvalidateUnclipped();
    }
    mFrame = {position.x, position.y, size.x, size.y};
    NoteTreeStateChanged();
    GiveLooksSize();

    // mReapplying stops the nested UpdateLayout, and each child's OnChildRectChanged, from
    // starting another pass on this control while the children adapt.
    if (sizeChanged && !mReapplying) {
        mReapplying = true;
        const PointT<int32_t> childSize{RoundToInt32(size.x), RoundToInt32(size.y)};
        for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
            RCPtr<LControl> child = mChildren.GetAt(i, kOrderCreation);
            child->OnSizeChanged(childSize);
        }
        // Runs this control's own pass again once the children have adapted; because of the guard,
        // the resulting SetRect does not re-enter this block.
        UpdateLayout();
        mReapplying = false;
    }

    if (mParent != nullptr) {
        LControl* parent = mParent;
        const int32_t index = parent->FindChildIndex(this, kOrderCreation);
        if (index >= 0) {
            // Later siblings in creation order may be placed relative to this one. The walk
            // continues only while a sibling reports 1 (unchanged), because a sibling that moved
            // runs the same walk from its own SetRect.
            for (uint32_t i = static_cast<uint32_t>(index) + 1; i < parent->mChildren.GetCount(); ++i) {
                RCPtr<LControl> sibling = parent->mChildren.GetAt(i, kOrderCreation);
                if (sibling->UpdateLayout() != 1) {
                    break;
                }
            }
        }
        parent->OnChildRectChanged(this);
    } else if (mRootWindow) {
        const RectT<int32_t> client = mRootWindow->GetRect();
        mRootWindow->SetRect({client.x, client.y, RoundToInt32(size.x), RoundToInt32(size.y)});
    }

    // A control collapsed to zero or negative size cannot keep focus, so focus moves to the
    // parent.
    if ((mFrame.width <= 0 || mFrame.height <= 0) && (mHasFocus || mContainsFocus) && mParent != nullptr) {
        mParent->SetFocus(true);
    }
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, mLayout ? mLayout->clipToParent : true);
    if (mUnclippedDescendantCount > 0) {
        InvalidateUnclipped();
    }
    CheckClientSizeChange();
    return S_OK;
}

// Every child re-derives its frame when its parent's size changes; the size argument is not used
// here.
int32_t LControl::OnSizeChanged(const PointT<int32_t>&) {
    return UpdateLayout();
}

void LControl::OnChildRectChanged(LControl* child) {
    if (!mReapplying) {
        UpdateLayout();
    }
    InvalidateChildRect(child);
}

// Only docked controls are re-laid out on a parent scroll; others keep their frame and move
// through the scroll offset in GetRectInWindow.
void LControl::OnParentScrolled(const PointT<double>&, const PointT<double>&) {
    if (IsDocked(*this)) {
        UpdateLayout();
    }
}

void LControl::UpdateClientRectCache() {
    mClientRectCache = GetClientRect(-1);
    mClientRectCacheValid = true;
}

// Only drops the cache filled by UpdateClientRectCache; it makes no comparison.
void LControl::CheckClientSizeChange() {
    mClientRectCacheValid = false;
}

// Does nothing at this level; SetScrollOffset calls it with the old and new offsets.
void LControl::UpdateVisibleRegion(const PointT<double>&, const PointT<double>&) {}

// Creates a descriptor on first use. An axis other than 0 (x) or 1 (y) stores nothing, but still
// runs a pass and returns 1.
int32_t LControl::SetPlacement(int32_t axis, const LLayoutDescriptor::Placement& placement,
                               const LLayoutDescriptor::Size& size) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    if (axis != 0 && axis != 1) {
        UpdateLayout();
        return 1;
    }
    (axis == 0 ? mLayout->xPlacement : mLayout->yPlacement) = placement;
    (axis == 0 ? mLayout->xSize : mLayout->ySize) = size;
    UpdateLayout();
    // The pass may have changed the records (a control reacting to its own size).
    return Same(axis == 0 ? mLayout->xPlacement : mLayout->yPlacement, placement) &&
                   Same(axis == 0 ? mLayout->xSize : mLayout->ySize, size)
               ? S_OK
               : 1;
}

// Writes both axes before a single pass, so the pass never sees a half-updated descriptor; it
// always returns S_OK.
int32_t LControl::SetPlacements(const LLayoutDescriptor::Placement& xPlacement,
                                const LLayoutDescriptor::Size& xSize,
                                const LLayoutDescriptor::Placement& yPlacement,
                                const LLayoutDescriptor::Size& ySize) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    mLayout->xPlacement = xPlacement;
    mLayout->xSize = xSize;
    mLayout->yPlacement = yPlacement;
    mLayout->ySize = ySize;
    UpdateLayout();
    return S_OK;
}

// Returns E_INVALIDARG for a bad axis or when no descriptor exists yet, and leaves the outputs
// untouched in that case.
int32_t LControl::GetPlacement(int32_t axis, LLayoutDescriptor::Placement& placement,
                               LLayoutDescriptor::Size& size) const {
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    placement = axis == 0 ? mLayout->xPlacement : mLayout->yPlacement;
    size = axis == 0 ? mLayout->xSize : mLayout->ySize;
    return S_OK;
}

// Same contract as SetPlacement: returns 1 for a bad axis or when the pass rewrote the limits, and
// S_OK otherwise.
int32_t LControl::SetSizeLimits(int32_t axis, const LLayoutDescriptor::Limit& minimum,
                                const LLayoutDescriptor::Limit& maximum) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    if (axis != 0 && axis != 1) {
        UpdateLayout();
        return 1;
    }
    (axis == 0 ? mLayout->xMinimum : mLayout->yMinimum) = minimum;
    (axis == 0 ? mLayout->xMaximum : mLayout->yMaximum) = maximum;
    UpdateLayout();
    return Same(axis == 0 ? mLayout->xMinimum : mLayout->yMinimum, minimum) &&
                   Same(axis == 0 ? mLayout->xMaximum : mLayout->yMaximum, maximum)
               ? S_OK
               : 1;
}

int32_t LControl::GetSizeLimits(int32_t axis, LLayoutDescriptor::Limit& minimum,
                                LLayoutDescriptor::Limit& maximum) const {
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    minimum = axis == 0 ? mLayout->xMinimum : mLayout->yMinimum;
    maximum = axis == 0 ? mLayout->xMaximum : mLayout->yMaximum;
    return S_OK;
}

// For each axis, temporarily sets the size to kSelf with factor 0 and offset 0, reads the frame
// that pass produced (minimum limits included), then restores the saved size with a second pass.
int32_t LControl::MeasureMinimumSize(PointT<double>& size) {
    if (!mLayout) {
        return E_FAIL;
    }
    for (int32_t axis = 0; axis < 2; ++axis) {
        LLayoutDescriptor::Placement placement;
        LLayoutDescriptor::Size saved;
        GetPlacement(axis, placement, saved);
        SetPlacement(axis, placement, LLayoutDescriptor::Size{SizeReference::kSelf, WString(), 0.0f, 0.0});
        (axis == 0 ? size.x : size.y) = axis == 0 ? mFrame.width : mFrame.height;
        SetPlacement(axis, placement, saved);
    }
    return S_OK;
}

// Reports only maxima given with kSelf, using their offset; any other reference, or no descriptor,
// leaves 0 on that axis. For example, an xMaximum of {kSelf, offset 300} and a parent-relative
// yMaximum give (300, 0).
int32_t LControl::GetMaximumSize(PointT<double>& size) {
    size = {};
    if (!mLayout) {
        return S_OK;
    }
    if (mLayout->xMaximum.reference == LimitReference::kSelf) {
        size.x = mLayout->xMaximum.offset;
    }
    if (mLayout->yMaximum.reference == LimitReference::kSelf) {
        size.y = mLayout->yMaximum.offset;
    }
    return S_OK;
}

// The frame is relative to the parent's scrolled client area, so the parent's scroll offset is
// subtracted and its client origin added: frame x 50, scroll 20 and client x 4 give 34.
PointT<double> LControl::GetPositionInParent() const {
    if (mParent == nullptr) {
        return {mFrame.x, mFrame.y};
    }
    const RectT<double> client = const_cast<LControl*>(mParent)->GetClientRect(-1);
    return {mFrame.x - mParent->mScrollOffset.x + client.x, mFrame.y - mParent->mScrollOffset.y + client.y};
}

// Adds, at each ancestor up to the one with no parent, its client origin minus its scroll offset
// plus its own frame origin.
PointT<double> LControl::GetRectInWindow() const {
    PointT<double> position{mFrame.x, mFrame.y};
    for (LControl* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->mParent) {
        const RectT<double> client = ancestor->GetClientRect(-1);
        position.x += client.x - ancestor->mScrollOffset.x + ancestor->mFrame.x;
        position.y += client.y - ancestor->mScrollOffset.y + ancestor->mFrame.y;
    }
    return position;
}

// Maps a point from other's coordinates to this control's; a null other means window coordinates.
// Other at (10, 20), this at (40, 5) and point (1, 1) give (-29, 16).
PointT<double> LControl::MapPointFrom(const LControl* other, const PointT<double>& point) const {
    const PointT<double> from = other != nullptr ? other->GetRectInWindow() : PointT<double>{};
    const PointT<double> to = GetRectInWindow();
    return {point.x + Clamp52(from.x) - Clamp52(to.x), point.y + Clamp52(from.y) - Clamp52(to.y)};
}

// Client-sized rect at the origin, ignoring the scroll offset.
int32_t LControl::GetViewRect(RectT<double>& rect) {
    const RectT<double> client = GetClientRect(-1);
    rect = {0, 0, client.width, client.height};
    return S_OK;
}

// Client-sized rect placed at the scroll offset, which is the part of the content being shown.
RectT<double> LControl::GetVisibleRect() {
    const RectT<double> client = GetClientRect(-1);
    return {mScrollOffset.x, mScrollOffset.y, client.width, client.height};
}

// Allows any offset from 0 to kLimit on both axes; the control argument is not used.
int32_t LControl::GetScrollRange(RectT<double>& range, const RCPtr<LControl>&) {
    range = {0, 0, kLimit, kLimit};
    return S_OK;
}

// Union of the non-docked children's rounded frames, computed in int64 so that x + width cannot
// overflow int32.
RectT<double> LControl::ChildrenBounds() {
    bool any = false;
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderCreation);
        if (IsDocked(*child)) {
            continue;
        }
        const RectT<int32_t> r = child->mFrame.Round();
        const int64_t childRight = int64_t{r.x} + r.width;
        const int64_t childBottom = int64_t{r.y} + r.height;
        if (!any) {
            left = r.x;
            top = r.y;
            right = childRight;
            bottom = childBottom;
            any = true;
        } else {
            left = std::min<int64_t>(left, r.x);
            top = std::min<int64_t>(top, r.y);
            right = std::max(right, childRight);
            bottom = std::max(bottom, childBottom);
        }
    }
    // With no undocked child, returns a 1 x 1 rect at the int32 maximum instead of an empty rect.
    if (!any) {
        return {2147483647.0, 2147483647.0, 1.0, 1.0};
    }
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

// The offset is rounded first, so 10.4 and 10 are the same offset and cause no work; the stored
// offset is returned either way.
PointT<double> LControl::SetScrollOffset(const PointT<double>& offset) {
    RCPtr<LControl> hold = Self();
    // mScrolling stays set for the whole call, including the children's callbacks.
    mScrolling = true;
    const PointT<double> rounded = RoundPoint(offset);
    if (!(rounded == mScrollOffset)) {
        // Invalidates the unclipped descendants at their old positions before the offset changes.
        InvalidateUnclipped();
        const PointT<double> old = mScrollOffset;
        mScrollOffset = rounded;
        for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
            RCPtr<LControl> child = mChildren.GetAt(i, kOrderCreation);
            // mScrolledChildDocked tells code run during this child's callback whether that child
            // is docked; it is reset after each child.
            mScrolledChildDocked = IsDocked(*child);
            child->OnParentScrolled(old, rounded);
            mScrolledChildDocked = false;
        }
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, mLayout ? mLayout->clipToParent : true);
        UpdateVisibleRegion(old, rounded);
        Notify(u"NID_SCROLL_OFFSET_CHANGE", nullptr);
        // When the pointer lies inside this control, the window's hit test is rerun at the
        // pointer, because different content now sits under it.
        if (RCPtr<IRootWindow> window = GetRootWindow()) {
            const PointT<int32_t> pointer = window->GetCursorPos();
            const PointT<double> position = GetRectInWindow();
            const PointT<int32_t> local{pointer.x - RoundToInt32(position.x),
                                        pointer.y - RoundToInt32(position.y)};
            if (ContainsPoint(local)) {
                PointT<int32_t> hitPoint;
                window->HitTest(pointer, hitPoint, true);
            }
        }
    }
    mScrolling = false;
    return mScrollOffset;
}

}  // namespace QV
