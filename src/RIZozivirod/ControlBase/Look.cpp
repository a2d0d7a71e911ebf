/*
 * Lays out one control's look lazily and draws it inside the dirty rectangles of a frame. Init
 * binds a descriptor and resets the size so that SetSize marks a layout as due. Every getter and
 * drawing entry calls LayOut first, so LayOutParts runs at most once per size change. LayOutParts
 * places the client rectangle, docks each non-client part, sizes the text box and records whether
 * opaque fills cover the look. The drawing entries wrap their dirty input in DirtyRects, which
 * moves it into look coordinates and limits it to the paint region, then push and pop one clip
 * around each part drawn.
 */
#include "RIZozivirod/ControlBase/Look.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "RIZozivirod/Renderer/Renderer.h"

namespace QV {

namespace {

// Narrows a 64-bit result into the int32_t range instead of wrapping it. For example,
// 3,000,000,000 becomes 2,147,483,647.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Clamp(int64_t value, int64_t low, int64_t high) {
    // std::clamp must not be given high < low, so this returns low in that case. For example, a
    // negative look width gives x = 0, and then a client width of 0.
    return high < low ? low : std::clamp(value, low, high);
}

// The overlap of two rectangles; width or height 0 or less when they do not overlap.
RectT<double> Intersection(const RectT<double>& a, const RectT<double>& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Whether two rectangles lie wholly beside one another (touching edges included).
bool Apart(const RectT<int32_t>& a, const RectT<int32_t>& b) {
    // The sums are done in 64 bits so that x + width cannot overflow near INT32_MAX.
    return int64_t{a.x} >= int64_t{b.x} + b.width || int64_t{b.x} >= int64_t{a.x} + a.width ||
           int64_t{a.y} >= int64_t{b.y} + b.height || int64_t{b.y} >= int64_t{a.y} + a.height;
}

bool Overlaps(const RectT<double>& a, const RectT<double>& b) {
    const RectT<double> both = Intersection(a, b);
    return both.width > 0.0 && both.height > 0.0;
}

// In non-client drawing, a clip no wider or taller than this counts as empty.
constexpr double kTiny = 2.220446049250313e-16;  // 2^-52

float ClampSize(int32_t value) {
    // 2^23 bounds the range where every integer is exact in a float.
    return std::clamp(static_cast<float>(value), -8388608.0f, 8388608.0f);
}

// Null when the renderer has no current context. Each drawing entry then returns S_OK without
// drawing.
const RenderState* CurrentState(const LRenderer& renderer) {
    const LRenderContextInfo* context = renderer.GetCurrentContext();
    return context != nullptr ? &context->GetState() : nullptr;
}

}  // namespace

RCPtr<LLook> LLook::Create(const RCPtr<LLookDescriptor>& descriptor, bool wrap) {
    RCPtr<LLook> look(new LLook());
    look->Init(descriptor, wrap);
    return look;
}

int32_t LLook::Init(const RCPtr<LLookDescriptor>& descriptor, bool wrap) {
    // Returns before any member changes, so the earlier descriptor and layout stay in place.
    if (!descriptor) {
        return E_INVALIDARG;
    }
    // A layout still due is the one of the size taken before, with the old descriptor's parts.
    LayOut();
    mDescriptor = descriptor;
    mTextForegroundPart = descriptor->textForegroundPart ? descriptor->textForegroundPart->GetVisualPart()
                                                         : RCPtr<LVisualPart>();
    if (!descriptor->hasTextProperties) {
        mTextBlock = nullptr;
    } else {
        // The text block is kept across Init calls, so its text and font survive. Only wrap and
        // alignment are set again.
        if (!mTextBlock) {
            mTextBlock = LFontText::Create(WString(), RCPtr<LFont>());
        }
        mTextBlock->SetWrap(wrap);
        mTextBlock->SetHorizontalAlignment(descriptor->text.hAlign);
        mTextBlock->SetVerticalAlignment(descriptor->text.vAlign);
    }
    mClientPart = descriptor->clientPart ? descriptor->clientPart->GetVisualPart() : RCPtr<LVisualPart>();
    const size_t count = descriptor->nonClientParts.GetCount();
    // Both vectors take the new descriptor's part count and are blanked. LayOutParts fills them.
    mNonClientRects.assign(count, RectT<int32_t>{});
    mNonClientParts.assign(count, ConstRCPtr<LVisualPart>());
    // Zeroing mSize first makes SetSize see a change for any nonzero size, so the next use lays
    // out with the new parts. For example, 100x20 gives mLayoutDue = true.
    const PointT<int32_t> size = mSize;
    mSize = {0, 0};
    SetSize(size);
    return S_OK;
}

bool LLook::SetSize(const PointT<int32_t>& size) {
    // An unchanged size leaves any finished layout in place.
    if (size != mSize) {
        mSize = size;
        mLayoutDue = true;
    }
    return true;
}

void LLook::LayOutParts() const {
    // Cleared first, because the getters called during layout would otherwise call this again.
    mLayoutDue = false;
    const int64_t width = mSize.x;
    const int64_t height = mSize.y;

    LDockedPart::Placement client;
    if (mDescriptor && mDescriptor->clientPart) {
        client = mDescriptor->clientPart->placement;
    }
    // Left and top are insets from the origin; right and bottom are added to the size. With width
    // 100, left 4 and right -4: x = 4, and the width is Clamp(92, 0, 96) = 92. The client
    // rectangle never reaches past the look and never has a negative size.
    const int64_t x = Clamp(client.left, 0, width);
    const int64_t y = Clamp(client.top, 0, height);
    mClientRect = {Saturate(x), Saturate(y), Saturate(Clamp(width + client.right - x, 0, width - x)),
                   Saturate(Clamp(height + client.bottom - y, 0, height - y))};

    if (mDescriptor) {
        // Bounded by both counts, so indexing stays inside the vectors.
        for (uint32_t i = 0; i < mDescriptor->nonClientParts.GetCount() && i < mNonClientRects.size(); ++i) {
            const RCPtr<LDockedPart>& docked = mDescriptor->nonClientParts.GetAt(i);
            const LDockedPart::Placement& p = docked->placement;
            // The placement's own width or height wins, then the part's size, then 0.
            const int64_t pw = p.hasWidth ? p.width : (docked->part ? docked->part->width : 0);
            const int64_t ph = p.hasHeight ? p.height : (docked->part ? docked->part->height : 0);
            const bool dockLeft = (p.mask & LDockedPart::kLeft) != 0;
            const bool dockTop = (p.mask & LDockedPart::kTop) != 0;
            const bool dockRight = (p.mask & LDockedPart::kRight) != 0;
            const bool dockBottom = (p.mask & LDockedPart::kBottom) != 0;
            // A docked edge is set from its offset and the other edge is derived from the part's
            // size. With width 200, pw 16 and only a right dock at -2: right = 198, left = 182.
            // Docked both ways, the part stretches between its offsets.
            int64_t left = dockLeft ? p.left : 0;
            int64_t top = dockTop ? p.top : 0;
            int64_t right = dockRight ? width + p.right : width;
            int64_t bottom = dockBottom ? height + p.bottom : height;
            if (!dockLeft) {
                left = right - pw;
            }
            if (!dockTop) {
                top = bottom - ph;
            }
            if (!dockRight) {
                right = left + pw;
            }
            if (!dockBottom) {
                bottom = top + ph;
            }
            // With neither horizontal dock, the part is centred: (200 - 16) / 2 = 92.
            if (!dockLeft && !dockRight) {
                left = (width - pw) / 2;
                right = left + pw;
            }
            if (!dockTop && !dockBottom) {
                top = (height - ph) / 2;
                bottom = top + ph;
            }
            mNonClientRects[i] = {Saturate(left), Saturate(top), Saturate(right - left),
                                  Saturate(bottom - top)};
            // Each part is taken again from its docked entry on every layout.
            mNonClientParts[i] = docked->GetVisualPart();
        }
    }

    if (mTextBlock) {
        // A text block exists only after Init saw a descriptor with text properties, so
        // mDescriptor is set here.
        const LLookDescriptor::TextProperties& t = mDescriptor->text;
        const float w = static_cast<float>(mSize.x);
        const float h = static_cast<float>(mSize.y);
        // Each edge is an offset plus a fraction of the size. With w = 100, left 5 + 0·w and right
        // -5 + 1·w, the box is 90 wide.
        const float left = static_cast<float>(t.leftOffset) + t.leftFactor * w;
        const float right = static_cast<float>(t.rightOffset) + t.rightFactor * w;
        const float top = static_cast<float>(t.topOffset) + t.topFactor * h;
        const float bottom = static_cast<float>(t.bottomOffset) + t.bottomFactor * h;
        // A text rectangle turned inside out by the skin is an empty box.
        mTextBlock->SetBoxSize(std::max(RoundToInt32(right - left), 0),
                               std::max(RoundToInt32(bottom - top), 0));
        // 2147483520 is the largest float below 2^31, so the cast to int64_t stays in range.
        mTextPosition = {
            Saturate(static_cast<int64_t>(std::clamp(std::trunc(left), -2147483648.0f, 2147483520.0f))),
            Saturate(static_cast<int64_t>(std::clamp(std::trunc(top), -2147483648.0f, 2147483520.0f)))};
    }

    // Each layout resets the stencil rectangle to the client rectangle and drops the stencil.
    mStencilRect = mClientRect;
    mStencil = nullptr;

    // The client part and the non-client parts that fill their rectangles opaquely, together
    // over every pixel of the look.
    mFillsWhole = false;
    // An empty or negative size leaves mFillsWhole false.
    if (width > 0 && height > 0) {
        RectRegion bare;
        bare.AddRect(0, 0, mSize.x, mSize.y);
        // RectRegion takes corners, so the width and height become right and bottom.
        auto cover = [&bare](const RectT<int32_t>& rect) {
            bare.SubtractRect({rect.x, rect.y, Saturate(int64_t{rect.x} + rect.width),
                               Saturate(int64_t{rect.y} + rect.height)});
        };
        if (mClientPart && mClientPart->FillsOpaquely()) {
            cover(mClientRect);
        }
        for (size_t i = 0; i < mNonClientParts.size(); ++i) {
            if (mNonClientParts[i] && mNonClientParts[i]->FillsOpaquely()) {
                cover(mNonClientRects[i]);
            }
        }
        // Opaque covering holds only when nothing of the full rectangle is left uncovered.
        mFillsWhole = bare.IsEmpty();
    }
}

bool LLook::SetFont(const RCPtr<LFont>& font) {
    // Without a text block there is nothing to change, and the answer is true.
    return mTextBlock ? mTextBlock->SetFont(font) : true;
}

bool LLook::SetText(const WString& text) {
    return mTextBlock ? mTextBlock->SetText(text) : true;
}

// The dirty rectangles of one drawing, in look coordinates: the region's or the list's own
// rectangles, read in place, or those of the paint region inside them. Nothing is copied for a
// look without a paint region, which is nearly every look.
class LLook::DirtyRects {
public:
    // Without a paint region, the dirty region's own nodes are walked in place, so that region
    // must outlive this object.
    DirtyRects(LRenderer& renderer, const RectRegion& dirty, const RectRegion& paintRegion)
        : mOrigin(OriginOf(renderer)) {
        if (paintRegion.IsEmpty()) {
            mHead = dirty.GetHead();
        } else {
            Limit(dirty, paintRegion);
        }
    }

    // The span is kept as it is. Only when there is a paint region is it copied into a region and
    // intersected.
    DirtyRects(LRenderer& renderer, std::span<const RegionRect> dirty, const RectRegion& paintRegion)
        : mOrigin(OriginOf(renderer)) {
        if (paintRegion.IsEmpty()) {
            mList = dirty;
            return;
        }
        RectRegion region;
        for (const RegionRect& r : dirty) {
            region.AddRect(r.left, r.top, r.right, r.bottom);
        }
        Limit(region, paintRegion);
    }

    template <typename Visit>
    void ForEach(Visit&& visit) const {
        // Only one of mHead and mList is set by each constructor, so only one loop yields
        // rectangles.
        for (const RectRegionNode* node = mHead; node != nullptr; node = node->next) {
            visit(Local(*node));
        }
        for (const RegionRect& r : mList) {
            visit(Local(r));
        }
    }

private:
    // The dirty rectangles are offset by the rounded origin of the current render state, or by
    // (0,0) without one.
    static PointT<int32_t> OriginOf(LRenderer& renderer) {
        const RenderState* state = CurrentState(renderer);
        return state != nullptr ? state->origin.Round() : PointT<int32_t>{};
    }

    // The paint region, held in look coordinates, is moved by the origin to meet the dirty
    // rectangles. mHead then points into mOwn.
    void Limit(const RectRegion& dirty, const RectRegion& paintRegion) {
        mOwn = paintRegion;
        mOwn.Offset(mOrigin.x, mOrigin.y);
        mOwn.Intersect(dirty);
        mOwn.Normalize();
        mHead = mOwn.GetHead();
    }

    // Turns corners into an origin-relative x, y, width and height. With origin (10,20), corners
    // (15,25)-(40,30) become {5,5,25,5}.
    RectT<int32_t> Local(const RegionRect& r) const {
        return {Saturate(int64_t{r.left} - mOrigin.x), Saturate(int64_t{r.top} - mOrigin.y),
                Saturate(int64_t{r.right} - r.left), Saturate(int64_t{r.bottom} - r.top)};
    }

    PointT<int32_t> mOrigin;
    RectRegion mOwn;
    const RectRegionNode* mHead = nullptr;
    std::span<const RegionRect> mList;
};

int32_t LLook::DrawNonClientParts(LRenderer& renderer, const RectRegion& dirty) {
    LayOut();
    // The callee reads the current state without a null check, so this guard must come first.
    if (CurrentState(renderer) == nullptr) {
        return S_OK;
    }
    return DrawNonClientParts(renderer, DirtyRects(renderer, dirty, mPaintRegion));
}

int32_t LLook::DrawNonClientParts(LRenderer& renderer, std::span<const RegionRect> dirty) {
    LayOut();
    if (CurrentState(renderer) == nullptr) {
        return S_OK;
    }
    return DrawNonClientParts(renderer, DirtyRects(renderer, dirty, mPaintRegion));
}

int32_t LLook::DrawNonClientParts(LRenderer& renderer, const DirtyRects& rects) {
    int32_t result = S_OK;
    // Every part is tested against every dirty rectangle, and each overlap is drawn with its own
    // clip.
    for (size_t i = 0; i < mNonClientParts.size(); ++i) {
        const RectT<int32_t>& placed = mNonClientRects[i];
        const RectT<double> bounds = placed.ToDouble();
        rects.ForEach([&](const RectT<int32_t>& r) {
            // Most dirty rectangles lie beside a border part: passed over before any arithmetic
            // in doubles.
            if (Apart(placed, r)) {
                return;
            }
            const RectT<double> clip = Intersection(bounds, r.ToDouble());
            if (!(clip.width > kTiny && clip.height > kTiny) ||
                !Overlaps(clip, CurrentState(renderer)->clip)) {
                return;
            }
            const ConstRCPtr<LVisualPart>& part = mNonClientParts[i];
            // A part without a visual sets S_FALSE and lets the others still draw.
            if (!part) {
                result = S_FALSE;
                return;
            }
            // Each PushClip is paired with the PopState below, so the renderer's state depth is
            // unchanged when the loop ends.
            renderer.PushClip(bounds, clip, ConstRCPtr<LStencil>(), true);
            // The parts are stored as const pointers, but Draw is called through a non-const one.
            if (const_cast<LVisualPart*>(part.Get())
                    ->Draw(renderer, {ClampSize(mNonClientRects[i].width),
                                      ClampSize(mNonClientRects[i].height)}) != S_OK) {
                result = S_FALSE;
            }
            renderer.PopState();
        });
    }
    return result;
}

int32_t LLook::DrawClientArea(LRenderer& renderer, const RectRegion& dirty) {
    LayOut();
    if (CurrentState(renderer) == nullptr) {
        return S_OK;
    }
    return DrawClientArea(renderer, DirtyRects(renderer, dirty, mPaintRegion));
}

int32_t LLook::DrawClientArea(LRenderer& renderer, std::span<const RegionRect> dirty) {
    LayOut();
    if (CurrentState(renderer) == nullptr) {
        return S_OK;
    }
    return DrawClientArea(renderer, DirtyRects(renderer, dirty, mPaintRegion));
}

int32_t LLook::DrawClientArea(LRenderer& renderer, const DirtyRects& rects) {
    int32_t result = S_OK;
    const RectT<double> bounds = mClientRect.ToDouble();
    // Both the client part and the image are drawn at the client rectangle's size.
    const PointT<float> size{ClampSize(mClientRect.width), ClampSize(mClientRect.height)};
    rects.ForEach([&](const RectT<int32_t>& r) {
        const RectT<double> clip = Intersection(bounds, r.ToDouble());
        if (!(clip.width > 0.0 && clip.height > 0.0) || !Overlaps(clip, CurrentState(renderer)->clip)) {
            return;
        }
        renderer.PushClip(bounds, clip, mStencil, true);
        // In image-only mode with an image set, the client part is skipped. Otherwise the image is
        // drawn over it.
        if (mClientPart && !(mImagePart && mImageOnly) && mClientPart->Draw(renderer, size) != S_OK) {
            result = S_FALSE;
        }
        if (mImagePart && mImagePart->Draw(renderer, size) != S_OK) {
            result = S_FALSE;
        }
        renderer.PopState();
    });
    return result;
}

int32_t LLook::DrawLabelText(LRenderer& renderer, const RectRegion& dirty, const PointT<double>& offset) {
    LayOut();
    // Checked before the context, so a look without text answers S_FALSE even with no context.
    if (!mTextBlock) {
        return S_FALSE;
    }
    if (CurrentState(renderer) == nullptr) {
        return S_OK;
    }
    // The text box sits at mTextPosition with the size set on the text block during layout.
    const RectT<double> textRect{static_cast<double>(mTextPosition.x), static_cast<double>(mTextPosition.y),
                                 static_cast<double>(mTextBlock->GetBoxWidth()),
                                 static_cast<double>(mTextBlock->GetBoxHeight())};
    const RectT<double> whole{0.0, 0.0, static_cast<double>(mSize.x), static_cast<double>(mSize.y)};
    DirtyRects(renderer, dirty, mPaintRegion).ForEach([&](const RectT<int32_t>& r) {
        const RectT<double> clip = Intersection(textRect, r.ToDouble());
        if (!(clip.width > 0.0 && clip.height > 0.0) || !Overlaps(clip, CurrentState(renderer)->clip)) {
            return;
        }
        // The outer clip spans the whole look. The inner push below narrows drawing to the text
        // box.
        renderer.PushClip(whole, clip, mStencil, true);
        // Text is drawn in a solid colour only: a picture or a gradient as the text colour draws
        // no text rather than failing the frame.
        const LVisualPart* foreground = mTextForegroundPart.Get();
        if (foreground != nullptr && !foreground->GetBitmap() && foreground->GetColorizer() &&
            foreground->GetColorizer()->type == LColorizer::kSolidFill) {
            // A solid fill has one colour, so sampling at (0,0) gives it.
            const Color color = Color::FromARGB(foreground->SampleColor({0, 0}));
            renderer.PushClip(textRect, textRect, ConstRCPtr<LStencil>(), true);
            // Layout returns the line count. Each line is drawn at its rectangle minus the offset,
            // rounded: x 3.4 with offset 1.0 gives 2.
            const int32_t lines = mTextBlock->Layout();
            for (int32_t i = 0; i < lines; ++i) {
                const RectT<float> line = mTextBlock->GetLineRect(i);
                renderer.DrawText(mTextBlock->GetLine(i), mTextBlock->GetFont(),
                                  {RoundToInt32(line.x - offset.x), RoundToInt32(line.y - offset.y)}, color);
            }
            renderer.PopState();
        }
        renderer.PopState();
    });
    return S_OK;
}

bool LLook::CoversWholeOpaquely() const {
    LayOut();
    // True only when the opaque fills cover everything and no paint region, stencil or image-only
    // setting takes anything away.
    return mFillsWhole && mPaintRegion.IsEmpty() && !mStencil && !(mImagePart && mImageOnly);
}

uint32_t LLook::GetPixelAt(const PointT<int32_t>& point) const {
    LayOut();
    uint32_t result = LVisualPart::kTransparent;
    // The loop stops at the first part whose answer has a nonzero alpha byte.
    for (size_t i = 0; i < mNonClientParts.size() && (result >> 24) == 0; ++i) {
        if (!mNonClientParts[i]) {
            continue;
        }
        const RectT<int32_t>& r = mNonClientRects[i];
        result = mNonClientParts[i]->GetColorAtPoint(
            {static_cast<float>(int64_t{point.x} - r.x), static_cast<float>(int64_t{point.y} - r.y)},
            {static_cast<float>(r.width), static_cast<float>(r.height)});
    }
    const PointT<float> inClient{static_cast<float>(int64_t{point.x} - mClientRect.x),
                                 static_cast<float>(int64_t{point.y} - mClientRect.y)};
    const PointT<float> clientSize{static_cast<float>(mClientRect.width),
                                   static_cast<float>(mClientRect.height)};
    // The image is asked before the client part, because it is drawn over it.
    if ((result >> 24) == 0 && mImagePart) {
        result = mImagePart->GetColorAtPoint(inClient, clientSize);
    }
    if ((result >> 24) == 0 && mClientPart) {
        result = mClientPart->GetColorAtPoint(inClient, clientSize);
    }
    return result;
}

}  // namespace QV
