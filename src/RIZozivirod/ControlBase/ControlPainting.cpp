#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "RIZozivirod/Renderer/AutoClip.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "RIZozivirod/Utilities/Graphics/RectRegion.h"

namespace QV {

namespace {

constexpr double kEpsilon = 0x1p-52;

bool ShownWithArea(const LControl& control) {
    const RectT<double>& frame = control.GetFrame();
    return (!control.GetLayout() || control.GetLayout()->visible) && frame.width > 0 && frame.height > 0;
}

// The intersection of two rectangles; false when it is 2^-52 or less wide or high.
bool IntersectPaintRects(const RectT<double>& a, const RectT<double>& b, RectT<double>& out) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    out = {left, top, right - left, bottom - top};
    return out.width > kEpsilon && out.height > kEpsilon;
}

// A rectangle of a region as x, y, width and height; a width or height past the 32-bit range
// saturates.
RectT<int32_t> RegionNodeRect(const RegionRect& node) {
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    return {node.left, node.top,
            static_cast<int32_t>(std::clamp(int64_t{node.right} - node.left, kLow, kHigh)),
            static_cast<int32_t>(std::clamp(int64_t{node.bottom} - node.top, kLow, kHigh))};
}

bool IsWhole(double value) {
    return std::floor(value) == value;
}

// Removes a rectangle from a list of rectangles that do not overlap: each one it cuts gives way
// to the parts of it outside the rectangle.
void Subtract(std::vector<RegionRect>& rects, const RegionRect& cut) {
    if (cut.right <= cut.left || cut.bottom <= cut.top) {
        return;
    }
    const size_t count = rects.size();
    bool cutSome = false;
    for (size_t i = 0; i < count; ++i) {
        RegionRect rect = rects[i];
        if (!(rect.left < cut.right && cut.left < rect.right && rect.top < cut.bottom &&
              cut.top < rect.bottom)) {
            continue;
        }
        // The parts go to the end, past the rectangles this walk looks at.
        if (rect.top < cut.top) {
            rects.push_back({rect.left, rect.top, rect.right, cut.top});
            rect.top = cut.top;
        }
        if (cut.bottom < rect.bottom) {
            rects.push_back({rect.left, cut.bottom, rect.right, rect.bottom});
            rect.bottom = cut.bottom;
        }
        if (rect.left < cut.left) {
            rects.push_back({rect.left, rect.top, cut.left, rect.bottom});
        }
        if (cut.right < rect.right) {
            rects.push_back({cut.right, rect.top, rect.right, rect.bottom});
        }
        rects[i] = {};
        cutSome = true;
    }
    if (cutSome) {
        std::erase_if(rects, [](const RegionRect& rect) { return rect.right <= rect.left; });
    }
}

// Whether painting the control leaves every pixel of its frame opaque, whatever lay under it:
// one look at full weight and full opacity whose parts fill the whole look opaquely, on a frame
// of whole pixels that the look matches. Anything the control draws afterwards blends onto
// those fills.
bool PaintsOpaque(const LControl& control) {
    int32_t index = -1;
    if (!(control.GetOpacity() >= 1.0f) || control.GetLookCount() == 0 || !control.ChildrenLook(index) ||
        !(control.GetLookWeight(index) >= 1.0f)) {
        return false;
    }
    const RectT<double>& frame = control.GetFrame();
    if (!IsWhole(frame.x) || !IsWhole(frame.y) || !IsWhole(frame.width) || !IsWhole(frame.height)) {
        return false;
    }
    const LLook* look = control.GetLook(index);
    return look->GetSize() == PointT<int32_t>{RoundToInt32(frame.width), RoundToInt32(frame.height)} &&
           look->CoversWholeOpaquely();
}

// The whole pixels inside a rectangle.
void AddInnerPixels(const RectT<double>& rect, std::vector<RegionRect>& out) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    const double left = std::clamp(std::ceil(rect.x), kLow, kHigh);
    const double top = std::clamp(std::ceil(rect.y), kLow, kHigh);
    const double right = std::clamp(std::floor(rect.x + rect.width), kLow, kHigh);
    const double bottom = std::clamp(std::floor(rect.y + rect.height), kLow, kHigh);
    if (right > left && bottom > top) {
        out.push_back({static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                       static_cast<int32_t>(bottom)});
    }
}

// The children PaintChildren paints, in its order: the runs of children clipped to their parent
// and docked on no axis, on one, then on both (visit gets the number of docked axes).
template <typename Visit>
void ForEachPaintedChild(LControl::ChildControlList& children, Visit&& visit) {
    const uint32_t count = children.GetCount();
    uint32_t cursor = 0;
    for (int32_t docked = 0; docked < 3; ++docked) {
        while (cursor < count) {
            LControl& child = *children.GetAt(cursor, LControl::kOrderPaint);
            if (!child.ClipsToParent() || child.DockedAxes() != docked) {
                break;
            }
            visit(child, docked);
            ++cursor;
        }
    }
}

// What the children of controls leave opaque, as a paint walk from the top finds it: the walk of
// a control collects the cover of its descendants down to those that paint opaquely, and each
// control it passes on the way keeps its own children's part of that list, so that it need not
// walk its descendants again when it paints. Reset at the start of each walk from the top.
class CoverMemo {
public:
    std::vector<RegionRect> rects;

    void Start() {
        rects.clear();
        if (++mGeneration == 0) {
            std::fill(mSlots.begin(), mSlots.end(), Slot{});
            mGeneration = 1;
        }
    }

    // Rectangles [begin, end) of the list; a control that finds no free slot is not kept.
    void Keep(const LControl& control, size_t begin, size_t end) {
        for (uint32_t probe = 0, at = Hash(control); probe < kProbes; ++probe, at = (at + 1) & (kSlots - 1)) {
            Slot& slot = mSlots[at];
            if (slot.generation != mGeneration || slot.control == &control) {
                slot = {&control, mGeneration, static_cast<uint32_t>(begin), static_cast<uint32_t>(end)};
                return;
            }
        }
    }

    bool Find(const LControl& control, size_t& begin, size_t& end) const {
        for (uint32_t probe = 0, at = Hash(control); probe < kProbes; ++probe, at = (at + 1) & (kSlots - 1)) {
            const Slot& slot = mSlots[at];
            if (slot.generation == mGeneration && slot.control == &control) {
                begin = slot.begin;
                end = slot.end;
                return true;
            }
        }
        return false;
    }

private:
    struct Slot {
        const LControl* control = nullptr;
        uint32_t generation = 0;
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    static constexpr uint32_t kSlots = 4096;
    static constexpr uint32_t kProbes = 8;

    static uint32_t Hash(const LControl& control) {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(&control) >> 4) * 0x9E3779B97F4A7C15ull >>
                                     52) &
               (kSlots - 1);
    }

    std::vector<Slot> mSlots = std::vector<Slot>(kSlots);
    uint32_t mGeneration = 0;
};

CoverMemo& PaintCover() {
    static thread_local CoverMemo memo;
    return memo;
}

// The depth of the paint walk on this thread: a walk from the top starts a new cover list.
thread_local int32_t tPaintDepth = 0;

class CPaintDepth {
public:
    CPaintDepth() {
        if (tPaintDepth++ == 0) {
            PaintCover().Start();
        }
    }
    ~CPaintDepth() { --tPaintDepth; }
    CPaintDepth(const CPaintDepth&) = delete;
    CPaintDepth& operator=(const CPaintDepth&) = delete;
};

void CollectChildrenCover(LControl& control, int32_t lookIndex, const PointT<double>& origin,
                          const RectT<double>& limit, CoverMemo& out);

// Appends the rectangles (target coordinates, within limit) that painting the control, its own
// (0, 0) at origin, leaves opaque: its whole frame when it paints opaquely, else what its
// children leave opaque inside the clips they paint in.
void CollectCover(LControl& control, const PointT<double>& origin, const RectT<double>& limit,
                  CoverMemo& out) {
    if (!ShownWithArea(control)) {
        return;
    }
    const RectT<double>& frame = control.GetFrame();
    RectT<double> area;
    if (!IntersectPaintRects({origin.x, origin.y, frame.width, frame.height}, limit, area)) {
        return;
    }
    if (PaintsOpaque(control)) {
        AddInnerPixels(area, out.rects);
        return;
    }
    int32_t lookIndex = -1;
    if (control.GetChildren().GetCount() != 0 && control.ChildrenLook(lookIndex)) {
        // Within this limit, which is never more than the control's clip when it paints: what
        // it takes from here is at most what it would find itself.
        const size_t begin = out.rects.size();
        CollectChildrenCover(control, lookIndex, origin, area, out);
        out.Keep(control, begin, out.rects.size());
    }
}

// What the control's children leave opaque, with the clips PaintChildren gives them: the look's
// client part for the undocked and singly docked, the control's own clip for those docked on
// both axes.
void CollectChildrenCover(LControl& control, int32_t lookIndex, const PointT<double>& origin,
                          const RectT<double>& limit, CoverMemo& out) {
    if (lookIndex >= 0 && control.GetLook(lookIndex)->GetStencil()) {
        return;
    }
    const RectT<double> client = control.GetClientRect(lookIndex);
    const PointT<double>& scroll = control.GetScrollOffset();
    const PointT<double> content{origin.x + std::round(client.x - scroll.x),
                                 origin.y + std::round(client.y - scroll.y)};
    RectT<double> clientLimit;
    const bool clientShown =
        client.width > 0 && client.height > 0 &&
        IntersectPaintRects({origin.x + client.x, origin.y + client.y, client.width, client.height}, limit,
                            clientLimit) &&
        IntersectPaintRects({content.x, content.y, RenderState::kNoClip.width, RenderState::kNoClip.height},
                            clientLimit, clientLimit);
    ForEachPaintedChild(control.GetChildren(), [&](LControl& child, int32_t docked) {
        const RectT<double>& frame = child.GetFrame();
        const PointT<double> at{content.x + std::round(frame.x), content.y + std::round(frame.y)};
        if (docked == 2) {
            CollectCover(child, at, limit, out);
        } else if (clientShown) {
            CollectCover(child, at, clientLimit, out);
        }
    });
}

}  // namespace

int32_t LControl::PaintContent(const RCPtr<LRenderer>&) {
    return S_OK;
}

int32_t LControl::PaintOverlay(const RCPtr<LRenderer>&) {
    return S_OK;
}

int32_t LControl::Paint(const RCPtr<LRenderer>& renderer, const RectRegion& region,
                        RCPtrArray<LControl, 1, 0>& unclipped, bool unclippedPass) {
    if (ClipsToParent() == unclippedPass) {
        return E_INVALIDARG;
    }
    if (!ShownWithArea(*this)) {
        return S_OK;
    }
    const CPaintDepth depth;
    RectT<double> r = mFrame;
    bool visible = true;
    if (!unclippedPass) {
        visible = IntersectPaintRects(r, CurrentRenderState(*renderer).clip, r);
    } else {
        visible = r.width > kEpsilon && r.height > kEpsilon;
    }
    if (!visible) {
        if (mUnclippedDescendantCount > 0) {
            CollectUnclippedDescendants(unclipped, true, false);
        }
        return S_OK;
    }
    RCPtr<LControl> hold = Self();
    CAutoClip frameClip(renderer, mFrame, r, nullptr, true);
    RenderState& state = CurrentRenderState(*renderer);
    state.opacity *= mOpacity;
    RectT<double> inClip;
    if (!IntersectPaintRects({0, 0, mFrame.width, mFrame.height}, CurrentRenderState(*renderer).clip,
                             inClip)) {
        if (mUnclippedDescendantCount > 0) {
            CollectUnclippedDescendants(unclipped, true, false);
        }
        return S_OK;
    }
    const uint32_t lookCount = GetLookCount();
    // Where the children paint opaquely, the looks' fills under them would be painted over:
    // the looks skip those parts of the region. The hooks and the text, drawn once per
    // rectangle, keep the whole region rather than its pieces.
    const std::vector<RegionRect>* own = nullptr;
    int32_t childrenLook = -1;
    if (mChildren.GetCount() != 0 && ChildrenLook(childrenLook)) {
        CoverMemo& cover = PaintCover();
        size_t begin = 0;
        size_t end = 0;
        if (!cover.Find(*this, begin, end)) {
            const RenderState& current = CurrentRenderState(*renderer);
            begin = cover.rects.size();
            CollectChildrenCover(*this, childrenLook, current.origin,
                                 {current.clip.x + current.origin.x, current.clip.y + current.origin.y,
                                  current.clip.width, current.clip.height},
                                 cover);
            end = cover.rects.size();
        }
        if (end > begin) {
            // Reused from control to control: each control's looks have drawn what they skip
            // before its children paint.
            static thread_local std::vector<RegionRect> uncovered;
            uncovered.clear();
            for (const RectRegionNode* node = region.GetHead(); node != nullptr; node = node->next) {
                uncovered.push_back(*node);
            }
            for (size_t i = begin; i < end; ++i) {
                Subtract(uncovered, cover.rects[i]);
            }
            own = &uncovered;
        }
    }
    PaintLooks(renderer, region, lookCount, 0, nullptr, own);
    PaintLooks(renderer, region, lookCount, 1, nullptr, own);

    auto eachDirtyRect = [&](const RectRegion& dirtyRegion, auto&& paint) {
        for (const RectRegionNode* node = dirtyRegion.GetHead(); node != nullptr; node = node->next) {
            const RenderState& current = CurrentRenderState(*renderer);
            RectT<double> local = RegionNodeRect(*node).ToDouble();
            local.x -= current.origin.x;
            local.y -= current.origin.y;
            RectT<double> dirty;
            if (IntersectPaintRects(local, current.clip, dirty)) {
                // Clipped to the rectangle, drawn from the control's own (0, 0): the corner of the
                // bounds becomes the origin.
                renderer->PushClip({0, 0, mFrame.width, mFrame.height}, dirty, nullptr, true);
                paint();
                renderer->PopState();
            }
        }
    };
    eachDirtyRect(region, [&] { PaintContent(renderer); });

    if (lookCount == 0) {
        // A control without looks still shows its children, through its whole area.
        if (mChildren.GetCount() != 0) {
            PaintChildren(renderer, region, -1, unclipped);
        }
    } else {
        PaintLooks(renderer, region, lookCount, 2, &unclipped);
    }
    eachDirtyRect(region, [&] { PaintOverlay(renderer); });

    // Without an unclipped descendant, no child is unclipped either.
    for (uint32_t i = 0; mUnclippedDescendantCount > 0 && i < mChildren.GetCount(); ++i) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderPaint);
        if (!child->ClipsToParent() && ShownWithArea(*child)) {
            unclipped.Add(child);
        }
    }
    return S_OK;
}

int32_t LControl::PaintChildren(const RCPtr<LRenderer>& renderer, const RectRegion& region, int32_t lookIndex,
                                RCPtrArray<LControl, 1, 0>& unclipped) {
    const RectT<double> client = GetClientRect(lookIndex);
    ClipRecord record;
    record.flavor = 1;
    record.clip = client;
    // Only the bounds' corner matters here (it becomes the content's origin): they reach past
    // the client part, so that they never cut into it.
    record.bounds = {client.x - mScrollOffset.x, client.y - mScrollOffset.y, RenderState::kNoClip.width,
                     RenderState::kNoClip.height};
    record.stencil = RCPtr<LStencil>(const_cast<LStencil*>(LookStencil(lookIndex).Get()));
    record.intersect = true;
    // The clip rectangle is in this control's own coordinates, while the bounds' corner moves
    // the origin into the content space.
    const uint32_t count = mChildren.GetCount();
    uint32_t cursor = 0;
    for (int32_t docked = 0; docked < 2; ++docked) {
        const uint32_t start = cursor;
        while (cursor < count) {
            const RCPtr<LControl>& child = mChildren.GetAt(cursor, kOrderPaint);
            if (!child->ClipsToParent() || child->DockedAxes() != docked) {
                break;
            }
            ++cursor;
        }
        if (cursor == start) {
            continue;
        }
        RectT<double> meets;
        const bool inView = client.width > 0 && client.height > 0 &&
                            IntersectPaintRects(client, CurrentRenderState(*renderer).clip, meets);
        if (inView) {
            CAutoClip clip(renderer, record);
            // Painting changes nothing in the tree, and each child holds itself while it paints.
            for (uint32_t i = start; i < cursor; ++i) {
                mChildren.GetAt(i, kOrderPaint)->Paint(renderer, region, unclipped, false);
            }
        } else {
            for (uint32_t i = start; i < cursor; ++i) {
                const RCPtr<LControl>& child = mChildren.GetAt(i, kOrderPaint);
                if (child->mUnclippedDescendantCount > 0) {
                    child->CollectUnclippedDescendants(unclipped, true, false);
                }
            }
        }
    }
    const uint32_t start = cursor;
    while (cursor < count) {
        const RCPtr<LControl>& child = mChildren.GetAt(cursor, kOrderPaint);
        if (!child->ClipsToParent() || child->DockedAxes() != 2) {
            break;
        }
        ++cursor;
    }
    if (cursor != start) {
        ClipRecord origin;
        origin.flavor = 2;
        origin.origin = {record.bounds.x, record.bounds.y};
        CAutoClip clip(renderer, origin);
        for (uint32_t i = start; i < cursor; ++i) {
            mChildren.GetAt(i, kOrderPaint)->Paint(renderer, region, unclipped, false);
        }
    }
    return S_OK;
}

uint32_t LControl::CollectUnclippedDescendants(RCPtrArray<LControl, 1, 0>& list, bool onlyVisible,
                                               bool includeSelf) {
    uint32_t count = 0;
    const bool shown = ShownWithArea(*this);
    if (!ClipsToParent() && includeSelf && (!onlyVisible || shown)) {
        list.Add(Self());
        ++count;
    }
    if (onlyVisible && !shown) {
        return count;
    }
    // A walk that changes nothing in the tree: the children are read in place, not held. A
    // child clipped to this control with no unclipped descendant adds nothing: its subtree is
    // passed over.
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        LControl& child = *mChildren.GetAt(i, kOrderPaint);
        if (child.ClipsToParent() && child.mUnclippedDescendantCount <= 0) {
            continue;
        }
        count += child.CollectUnclippedDescendants(list, onlyVisible, true);
    }
    return count;
}

int32_t LControl::InvalidateRect(const RectT<double>& rect, bool clip) {
    // The place in the window is used only by a window that takes the rectangle: a tree still
    // being built (no window at its top yet) skips the walk that finds it.
    const LControl* top = this;
    while (top->mParent != nullptr) {
        top = top->mParent;
    }
    const PointT<double> position = top->mRootWindow ? GetRectInWindow() : PointT<double>{};
    const RectT<double> windowRect{rect.x + position.x, rect.y + position.y, rect.width, rect.height};
    return InvalidateFromChild(windowRect, clip, rect);
}

int32_t LControl::InvalidateFromChild(const RectT<double>& windowRect, bool clip,
                                      const RectT<double>& localRect) {
    if (!ShownWithArea(*this)) {
        return 1;
    }
    RectT<double> local = localRect;
    bool clipOn = clip;
    if (clipOn && ClipsToParent()) {
        RectT<double> area;
        if (mParent != nullptr) {
            // The parent's own area, (0, 0) to its size, in this control's coordinates.
            const PointT<double> position = GetPositionInParent();
            area = {-position.x, -position.y, mParent->mFrame.width, mParent->mFrame.height};
        } else if (mRootWindow) {
            const RectT<int32_t> client = mRootWindow->GetRect();
            area = {-mFrame.x, -mFrame.y, Int32ToDouble(client.width), Int32ToDouble(client.height)};
        } else {
            area = {-mFrame.x, -mFrame.y, mFrame.width, mFrame.height};
        }
        if (!IntersectPaintRects(local, area, local)) {
            return 1;
        }
    } else if (!ClipsToParent()) {
        clipOn = false;
    }
    if (mParent != nullptr) {
        const PointT<double> position = GetPositionInParent();
        const RectT<double> translated{local.x + position.x, local.y + position.y, local.width, local.height};
        return mParent->InvalidateFromChild(windowRect, clipOn, translated);
    }
    if (!mRootWindow) {
        return S_OK;
    }
    RectT<double> result = windowRect;
    if (clipOn) {
        const RectT<double> translated{local.x + mFrame.x, local.y + mFrame.y, local.width, local.height};
        if (!IntersectPaintRects(result, translated, result)) {
            return 1;
        }
    }
    mRootWindow->Invalidate(result.Round());
    return S_OK;
}

void LControl::InvalidateUnclipped() {
    if (mUnclippedDescendantCount <= 0) {
        if (!ClipsToParent()) {
            InvalidateRect({0, 0, mFrame.width, mFrame.height}, false);
        }
        return;
    }
    RCPtrArray<LControl, 1, 0> list;
    list.Assign(mUnclippedScratch);
    mUnclippedScratch.SetCount(0);
    CollectUnclippedDescendants(mUnclippedScratch, true, true);
    RCPtrArray<LControl, 1, 0> collected;
    collected.Assign(mUnclippedScratch);
    mUnclippedScratch.SetCount(0);
    for (uint32_t i = collected.GetCount(); i-- > 0;) {
        LControl& control = *collected.GetAt(i);
        control.InvalidateRect({0, 0, control.mFrame.width, control.mFrame.height}, control.ClipsToParent());
    }
}

bool LControl::InvalidateChildRect(LControl* child) {
    if (child != nullptr && child->DockedAxes() != 0) {
        return true;
    }
    return !mScrolling && !mClientRectCacheValid;
}

bool LControl::SetClipToParent(bool clip) {
    if (!mLayout) {
        mLayout = LLayoutDescriptor::Create();
    }
    if (mLayout->clipToParent == clip) {
        return clip;
    }
    if (clip) {
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, false);
    }
    mLayout->clipToParent = clip;
    if (mParent != nullptr) {
        mParent->mChildren.MarkStale();
        if (clip) {
            mParent->DecrementUnclippedDescendantCount(1);
        } else {
            mParent->IncrementUnclippedDescendantCount(1);
        }
        if (!clip) {
            InvalidateRect({0, 0, mFrame.width, mFrame.height}, false);
        }
    }
    return clip;
}

void LControl::IncrementUnclippedDescendantCount(int32_t count) {
    for (LControl* control = this; control != nullptr; control = control->mParent) {
        control->mUnclippedDescendantCount += count;
    }
}

void LControl::DecrementUnclippedDescendantCount(int32_t count) {
    for (LControl* control = this; control != nullptr; control = control->mParent) {
        control->mUnclippedDescendantCount -= count;
    }
}

}  // namespace QV
