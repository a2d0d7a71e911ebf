/*
 * Finds the control under a point, and the drop target for a dragged control. HitTest recurses
 * through the tree, converting the point into each child's coordinates. It keeps the hit with the
 * highest effective z-order, where controls that do not clip to their parent can rise above
 * siblings and reach beyond their parent's bounds. FindDropTarget climbs from a control toward the
 * root until one accepts the drop. To look beneath a control that floats free of its parent, it
 * runs a root window hit test with that control excluded.
 */
#include <climits>
#include <cmath>

#include "RIZozivirod/ControlBase/Control.h"

namespace QV {

namespace {

// Bounds are half-open. The far edges are summed in 64 bits, so x + width cannot overflow int32.
bool InsideRect(const PointT<int32_t>& p, const RectT<int32_t>& r) {
    return p.x >= r.x && p.y >= r.y && int64_t{p.x} < int64_t{r.x} + r.width &&
           int64_t{p.y} < int64_t{r.y} + r.height;
}

}  // namespace

// point is local to the frame's rounded origin and is moved back to parent coordinates before
// being tested against the unrounded frame. Example: with frame x 10.6 and width 5, local 0 maps
// to 11 and is inside, while local 5 maps to 16, past 15.6.
bool LControl::ContainsPoint(const PointT<int32_t>& point) {
    const double fx = std::round(mFrame.x);
    const double fy = std::round(mFrame.y);
    const double px = point.x + fx;
    const double py = point.y + fy;
    return px >= mFrame.x && px < mFrame.x + mFrame.width && py >= mFrame.y && py < mFrame.y + mFrame.height;
}

// Returns the highest zOrder among this control and those of its ancestors that do not clip to
// their parent, or INT32_MIN when every one of them clips.
int32_t LControl::GetEffectiveZOrder() const {
    int32_t z = INT32_MIN;
    for (const LControl* control = this; control != nullptr; control = control->mParent) {
        if (!control->ClipsToParent() && control->mLayout->zOrder > z) {
            z = control->mLayout->zOrder;
        }
    }
    return z;
}

RCPtr<LControl> LControl::HitTest(const PointT<int32_t>& point, bool clip, PointT<int32_t>& hitPoint,
                                  int32_t& bestZ) {
    hitPoint = {0, 0};
    if ((mLayout && !mLayout->visible) || mFrame.width <= 0 || mFrame.height <= 0) {
        return nullptr;
    }
    const bool inside = ContainsPoint(point);
    // Outside this frame, only unclipped descendants can still be hit.
    if (!inside && mUnclippedDescendantCount <= 0) {
        return nullptr;
    }
    // Each child's effective z-order is its own over this one's: this one is walked to the root
    // once, not again for every child.
    const int32_t ownZ = GetEffectiveZOrder();
    RCPtr<LControl> best;
    const uint32_t count = mChildren.GetCount();
    if (count != 0) {
        const uint32_t lookCount = GetLookCount();
        // A control without looks offers its whole area to its children once.
        const int32_t passes = lookCount == 0 ? 1 : static_cast<int32_t>(lookCount);
        // Runs one pass per look with a positive weight (NaN weights are skipped too), each with
        // its own client rect. The same children are tested again in every pass.
        for (int32_t i = 0; i < passes; ++i) {
            if (lookCount != 0 && !(GetLookWeight(i) > 0.0f)) {
                continue;
            }
            const RectT<int32_t> client = GetClientRect(lookCount == 0 ? -1 : i).Round();
            const bool insideClient = InsideRect(point, client);
            // Converts the point from this frame into the client area's scrolled content
            // coordinates.
            const PointT<int32_t> content{point.x - client.x + RoundToInt32(mScrollOffset.x),
                                          point.y - client.y + RoundToInt32(mScrollOffset.y)};
            for (uint32_t c = count; c-- > 0;) {
                // Read in place: a hit test changes no list, and holding each child would take and
                // give back a reference for every control the walk passes.
                const RCPtr<LControl>& child = mChildren.GetAt(c, kOrderPaint);
                const int32_t z =
                    !child->ClipsToParent() && child->mLayout->zOrder > ownZ ? child->mLayout->zOrder : ownZ;
                const bool reachable = inside && clip && (child->DockedAxes() == 2 || insideClient);
                // Once a hit is found, only children that may escape clipping are still tried,
                // since only those can carry a higher z-order.
                const bool tryIt = (!best && (reachable || z > INT32_MIN)) || !child->ClipsToParent() ||
                                   child->mUnclippedDescendantCount > 0;
                if (!tryIt) {
                    continue;
                }
                const PointT<int32_t> childPoint{content.x - RoundToInt32(child->mFrame.x),
                                                 content.y - RoundToInt32(child->mFrame.y)};
                PointT<int32_t> childHit;
                // Clipping stays in force below only while the point has fallen inside every
                // ancestor so far.
                RCPtr<LControl> found = child->HitTest(childPoint, clip && inside, childHit, bestZ);
                // A later child replaces the hit only with a strictly higher effective z-order, so
                // on a tie the child tested first, from the end of paint order, wins.
                if (found && (!best || found->GetEffectiveZOrder() > best->GetEffectiveZOrder())) {
                    best = found;
                    hitPoint = childHit;
                }
            }
        }
    }
    if (best) {
        // bestZ is shared by reference through the whole recursion, so raised controls elsewhere
        // must beat this value.
        bestZ = best->GetEffectiveZOrder();
        return best;
    }
    bool blocked = false;
    // A clipped control that is not docked on both axes is hit only where the point also falls
    // within its parent's client rect.
    if (mParent != nullptr && ClipsToParent() && DockedAxes() != 2) {
        const PointT<double> inParent = mParent->MapPointFrom(this, point.ToDouble());
        const PointT<int32_t> rounded = inParent.Round();
        blocked = !InsideRect(rounded, mParent->GetClientRect(-1).Round());
    }
    // An unraised control needs clipping intact all the way down to it. A raised one must beat the
    // best z-order seen so far anywhere in the walk.
    const bool zOk = ownZ == INT32_MIN ? clip : ownZ > bestZ;
    if (!IsTransparentAt(point) && !mHitTestExcluded && inside && !blocked && zOk) {
        hitPoint = point;
        bestZ = ownZ;
        return Self();
    }
    return nullptr;
}

RCPtr<LControl> LControl::FindDropTarget(const RCPtr<LControl>& dragged, const PointT<double>& point) {
    RCPtr<LControl> candidate = Self();
    RCPtrArray<LControl, 1, 0> visited;
    auto wasVisited = [&visited](const LControl* control) {
        for (uint32_t i = 0; i < visited.GetCount(); ++i) {
            if (visited.GetAt(i).Get() == control) {
                return true;
            }
        }
        return false;
    };
    // A clipped candidate hands the search to its parent. A free-floating one is excluded along
    // with its subtree, and the root window is hit tested at the point without clipping, so the
    // search continues from whatever lies beneath it.
    while (candidate && !candidate->CanAcceptDrop(dragged)) {
        if (!candidate->ClipsToParent()) {
            if (wasVisited(candidate.Get())) {
                return nullptr;
            }
            visited.Add(candidate);
            RCPtrArray<LControl, 1, 0> marked;
            marked.Add(candidate);
            candidate->CollectDescendants(marked);
            for (uint32_t i = 0; i < marked.GetCount(); ++i) {
                marked.GetAt(i)->mHitTestExcluded = true;
            }
            RCPtr<LControl> found;
            if (RCPtr<IRootWindow> window = candidate->GetRootWindow()) {
                PointT<int32_t> local;
                found = window->HitTest(point.Round(), local, false);
            }
            // The exclusion flags are cleared right after the single hit test, so later hit tests
            // see the subtree again.
            for (uint32_t i = 0; i < marked.GetCount(); ++i) {
                marked.GetAt(i)->mHitTestExcluded = false;
            }
            // visited makes a loop among floating controls end with null instead of cycling.
            candidate = found && !wasVisited(found.Get()) ? found : nullptr;
        } else {
            candidate = candidate->mParent != nullptr ? RCPtr<LControl>(candidate->mParent) : nullptr;
        }
    }
    return candidate;
}

// The base version refuses every drop, so the search ends at null unless an override accepts.
bool LControl::CanAcceptDrop(const RCPtr<LControl>&) {
    return false;
}

}  // namespace QV
