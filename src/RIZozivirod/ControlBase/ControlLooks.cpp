/*
 * Manages a control's looks, the skin-provided visuals with per-look weights, together with its
 * font. RebuildLooks and AddLook fill the LookSet, and the Give methods push the frame size, text
 * and font into every present look. Indexed setters change one look's image, descriptor, paint
 * region or weight, and most of them invalidate the control. Lookups resolve through GetLook and
 * the two cached indices in LookSet, which are forgotten whenever a look or a weight changes.
 * Fonts come from the skin, the parent or the system, and SetFont cascades a change down to the
 * children through UpdateFont.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/ControlBase/Look.h"
#include "RIZozivirod/ControlBase/VisualPart.h"
#include "RIZozivirod/Renderer/AutoClip.h"
#include "RIZozivirod/Renderer/RenderState.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"

namespace QV {

// The looks of a control, indexed like its skin's look list (an entry may be empty), and their
// weights. The current look (the first one present with a weight) is asked for on every layout
// and invalidation walk, and the look that paints the children (the only one present with a
// weight) several times per control on every paint walk, so both are kept until a look or a
// weight changes.
struct LControl::LookSet {
    // Marks a cache as not computed; -1 is a valid cached answer meaning no weighted look.
    static constexpr int32_t kCurrentUnknown = -2;
    // Stored in sole when two or more present looks are weighted.
    static constexpr int32_t kSeveralWeighted = -3;
    RCPtrArray<LLook, 1, 0> looks;
    // Parallel to looks, but it can be longer than looks after a rebuild, because RebuildLooks
    // clears only the looks.
    Array<float> weights;
    int32_t current = kCurrentUnknown;
    // The only weighted look, -1 for none, or kSeveralWeighted.
    int32_t sole = kCurrentUnknown;

    // Drops both cached indices; the next GetCurrentLookIndex or ChildrenLook recomputes them.
    void Forget() {
        current = kCurrentUnknown;
        sole = kCurrentUnknown;
    }
};

void LControl::LookSetDeleter::operator()(LookSet* looks) const {
    delete looks;
}

// Replaces all looks with one per entry of the skin's look list, keeping null entries so indices
// match the list. Weights are not reset, so each index keeps its earlier weight and new indices
// start at 0. The descriptor must not be null.
void LControl::RebuildLooks(const RCPtr<LControlDescriptor>& descriptor) {
    if (!mLooks) {
        mLooks.reset(new LookSet());
    }
    mLooks->looks.SetCount(0);
    mLooks->Forget();
    const RCPtr<LSkinDescriptor>& skin = descriptor->GetSkin();
    if (!skin || !skin->lookList) {
        return;
    }
    // Looks are created with wrapping when the x text overflow mode is kWrap.
    const bool wrap = mLayout && mLayout->xTextOverflow == TextOverflow::kWrap;
    const LLookList& list = *skin->lookList;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const RCPtr<LLookDescriptor> lookDescriptor = list.GetAt(i);
        AddLook(lookDescriptor ? LLook::Create(lookDescriptor, wrap) : RCPtr<LLook>());
    }
    GiveLooksSize();
}

void LControl::GiveLooksSize() {
    if (!mLooks) {
        return;
    }
    const PointT<int32_t> size{RoundToInt32(mFrame.width), RoundToInt32(mFrame.height)};
    for (uint32_t i = 0; i < mLooks->looks.GetCount(); ++i) {
        if (const RCPtr<LLook>& look = mLooks->looks.GetAt(i)) {
            look->SetSize(size);
        }
    }
}

void LControl::GiveLooksText() {
    if (!mLooks) {
        return;
    }
    // Text and font are handed out from the last look to the first; size goes from first to last.
    for (uint32_t i = mLooks->looks.GetCount(); i-- > 0;) {
        if (const RCPtr<LLook>& look = mLooks->looks.GetAt(i)) {
            look->SetText(mText);
        }
    }
}

void LControl::GiveLooksFont(const RCPtr<LFont>& font) {
    if (!mLooks || !font) {
        return;
    }
    for (uint32_t i = mLooks->looks.GetCount(); i-- > 0;) {
        if (const RCPtr<LLook>& look = mLooks->looks.GetAt(i)) {
            look->SetFont(font);
        }
    }
}

uint32_t LControl::GetLookCount() const {
    return mLooks ? mLooks->looks.GetCount() : 0;
}

// Resolution order is the look at index when in range (possibly null), else the current look, else
// the first non-null look, else null. With looks [null, A, B], weights [0, 0, 1] and index -1 the
// result is B; with all weights at 0 it is A.
LLook* LControl::GetLook(int32_t index) const {
    const uint32_t count = GetLookCount();
    if (index >= 0 && static_cast<uint32_t>(index) < count) {
        return mLooks->looks.GetAt(static_cast<uint32_t>(index)).Get();
    }
    const int32_t current = GetCurrentLookIndex();
    if (current >= 0) {
        return mLooks->looks.GetAt(static_cast<uint32_t>(current)).Get();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (mLooks->looks.GetAt(i)) {
            return mLooks->looks.GetAt(i).Get();
        }
    }
    return nullptr;
}

// Out-of-range indices read as weight 0.
float LControl::GetLookWeight(int32_t index) const {
    if (!mLooks || index < 0 || static_cast<uint32_t>(index) >= mLooks->weights.GetCount()) {
        return 0.0f;
    }
    return mLooks->weights.GetAt(static_cast<uint32_t>(index));
}

// Returns the first non-null look with a weight above 0, or -1 when there is none; that -1 is
// cached too until Forget.
int32_t LControl::GetCurrentLookIndex() const {
    if (!mLooks) {
        return -1;
    }
    if (mLooks->current != LookSet::kCurrentUnknown) {
        return mLooks->current;
    }
    int32_t current = -1;
    const uint32_t count = mLooks->looks.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (mLooks->looks.GetAt(i) && GetLookWeight(static_cast<int32_t>(i)) > 0.0f) {
            current = static_cast<int32_t>(i);
            break;
        }
    }
    mLooks->current = current;
    return current;
}

// Appends the look (null is allowed) and pads weights with 0 so every look has one. A new look is
// sized to the rounded frame and given the current font and text.
int32_t LControl::AddLook(const RCPtr<LLook>& look) {
    if (!mLooks) {
        mLooks.reset(new LookSet());
    }
    const int32_t result = mLooks->looks.Add(look);
    if (mLooks->weights.GetCount() < mLooks->looks.GetCount()) {
        mLooks->weights.Add(0.0f);
    }
    mLooks->Forget();
    if (look) {
        look->SetSize({RoundToInt32(mFrame.width), RoundToInt32(mFrame.height)});
        if (mFont) {
            look->SetFont(mFont);
        }
        look->SetText(mText);
    }
    return result;
}

// A weight outside [0, 1] is ignored for index, but exclusive still zeroes every other weight, so
// (2, 5.0, true) leaves index 2 as it was and clears the rest. Returns S_OK even when nothing
// changed; caches are dropped and the control invalidated only on a change.
int32_t LControl::SetLookWeight(int32_t index, float weight, bool exclusive) {
    if (!mLooks || index < 0 || static_cast<uint32_t>(index) >= mLooks->weights.GetCount()) {
        return E_INVALIDARG;
    }
    Array<float>& weights = mLooks->weights;
    bool changed = false;
    if (weight >= 0.0f && weight <= 1.0f && weights.GetAt(static_cast<uint32_t>(index)) != weight) {
        weights.GetAt(static_cast<uint32_t>(index)) = weight;
        changed = true;
    }
    if (exclusive) {
        for (uint32_t i = 0; i < weights.GetCount(); ++i) {
            if (i != static_cast<uint32_t>(index) && weights.GetAt(i) != 0.0f) {
                weights.GetAt(i) = 0.0f;
                changed = true;
            }
        }
    }
    if (changed) {
        mLooks->Forget();
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
    }
    return S_OK;
}

// Sets weight 1 for index and 0 for every other look.
int32_t LControl::SelectLook(int32_t index) {
    return SetLookWeight(index, 1.0f, true);
}

// Re-initialises the existing look in place from the new descriptor, using the same wrap rule as
// RebuildLooks, then resizes it. Returns E_FAIL when the slot is out of range or empty. No
// invalidation happens here.
int32_t LControl::SetLookDescriptor(const RCPtr<LLookDescriptor>& descriptor, int32_t index) {
    if (!descriptor) {
        return E_INVALIDARG;
    }
    if (index < 0 || static_cast<uint32_t>(index) >= GetLookCount() ||
        !mLooks->looks.GetAt(static_cast<uint32_t>(index))) {
        return E_FAIL;
    }
    LLook& look = *mLooks->looks.GetAt(static_cast<uint32_t>(index));
    look.Init(descriptor, mLayout && mLayout->xTextOverflow == TextOverflow::kWrap);
    look.SetSize({RoundToInt32(mFrame.width), RoundToInt32(mFrame.height)});
    return S_OK;
}

// Returns S_OK when an image is set or removed, 1 when asked to remove an image that is absent,
// and E_FAIL when the slot is out of range or empty. A non-null bitmap replaces the image part and
// sets image-only from flag.
int32_t LControl::SetLookImage(const RCPtr<LBitmap>& bitmap, int32_t resizeType, int32_t index,
                               uint8_t flag) {
    const bool exists = index >= 0 && static_cast<uint32_t>(index) < GetLookCount() &&
                        mLooks->looks.GetAt(static_cast<uint32_t>(index));
    int32_t result = E_FAIL;
    bool changed = false;
    if (exists) {
        LLook& look = *mLooks->looks.GetAt(static_cast<uint32_t>(index));
        if (bitmap) {
            look.SetImagePart(RCPtr<LVisualPart>(new LVisualPart(
                WString(), bitmap, {}, static_cast<ResizeType>(resizeType), nullptr, 1.0f, nullptr)));
            look.SetImageOnly(flag != 0);
            changed = true;
            result = S_OK;
        } else if (look.GetImagePart()) {
            look.SetImagePart(nullptr);
            changed = true;
            result = S_OK;
        } else {
            result = 1;
        }
    }
    // Invalidates only when index is the current look and something changed or the slot did not
    // exist. With no current look GetCurrentLookIndex returns -1, so an index of -1 also
    // invalidates.
    if ((changed || !exists) && index == GetCurrentLookIndex()) {
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
    }
    return result;
}

int32_t LControl::SetLookRegion(int32_t index, const RectRegion& region) {
    if (index < 0 || static_cast<uint32_t>(index) >= GetLookCount() ||
        !mLooks->looks.GetAt(static_cast<uint32_t>(index))) {
        return E_INVALIDARG;
    }
    mLooks->looks.GetAt(static_cast<uint32_t>(index))->GetPaintRegion() = region;
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
    return S_OK;
}

// Gives look index the paint region of the whole frame minus the paint region of look excluded.
// The frame size is rounded half up, so 10.5 x 20.4 gives an 11 x 20 base rect.
int32_t LControl::SetLookRegionExcluding(int32_t index, int32_t excluded) {
    const uint32_t count = GetLookCount();
    if (index < 0 || excluded < 0 || static_cast<uint32_t>(index) >= count ||
        static_cast<uint32_t>(excluded) >= count || !mLooks->looks.GetAt(static_cast<uint32_t>(index)) ||
        !mLooks->looks.GetAt(static_cast<uint32_t>(excluded))) {
        return E_INVALIDARG;
    }
    RectRegion region;
    region.AddRect(0, 0, static_cast<int32_t>(std::floor(mFrame.width + 0.5)),
                   static_cast<int32_t>(std::floor(mFrame.height + 0.5)));
    region.SubtractRegion(mLooks->looks.GetAt(static_cast<uint32_t>(excluded))->GetPaintRegion());
    mLooks->looks.GetAt(static_cast<uint32_t>(index))->GetPaintRegion() = region;
    InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
    return S_OK;
}

void LControl::ClearLookRegions() {
    // Clears every look's paint region from last to first; ClearLookRegion skips empty slots.
    for (uint32_t i = GetLookCount(); i-- > 0;) {
        ClearLookRegion(static_cast<int32_t>(i));
    }
}

void LControl::ClearLookRegion(int32_t index) {
    if (index >= 0 && static_cast<uint32_t>(index) < GetLookCount() &&
        mLooks->looks.GetAt(static_cast<uint32_t>(index))) {
        mLooks->looks.GetAt(static_cast<uint32_t>(index))->GetPaintRegion().Clear();
    }
}

// With no look the result is 0x00FFFFFFu, whose high byte is 0, so IsTransparentAt treats that
// point as transparent.
uint32_t LControl::GetLookColorAt(const PointT<int32_t>& point, int32_t index) {
    LLook* look = GetLook(index);
    return look != nullptr ? look->GetPixelAt(point) : 0x00FFFFFFu;
}

// A point is opaque when any weighted look has a nonzero high byte in its colour there; with no
// weighted look every point is transparent.
bool LControl::IsTransparentAt(const PointT<int32_t>& point) {
    const uint32_t count = GetLookCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (GetLookWeight(static_cast<int32_t>(i)) > 0.0f &&
            (GetLookColorAt(point, static_cast<int32_t>(i)) & 0xFF000000u) != 0) {
            return false;
        }
    }
    return true;
}

// Without a look the whole frame is the client area; otherwise each component of the look's
// integer client rect is clamped to ±kLimit.
RectT<double> LControl::GetClientRect(int32_t lookIndex) {
    LLook* look = GetLook(lookIndex);
    if (look == nullptr) {
        return {0, 0, mFrame.width, mFrame.height};
    }
    constexpr double kLimit = 4503599627370496.0;
    const RectT<double> client = look->GetClientRect().ToDouble();
    return {std::clamp(client.x, -kLimit, kLimit), std::clamp(client.y, -kLimit, kLimit),
            std::clamp(client.width, -kLimit, kLimit), std::clamp(client.height, -kLimit, kLimit)};
}

// Text counts as clipped when its first laid-out line is wider than the label span from the text
// properties: width 100, left 0·w+4 and right 1·w−4 give 92, so a 95-wide line is clipped. Without
// text properties the span is 0; without a text block any non-empty text counts.
bool LControl::IsTextClipped() const {
    LLook* look = GetLook(-1);
    if (look == nullptr) {
        return false;
    }
    double available = 0.0;
    const RCPtr<LLookDescriptor>& descriptor = look->GetDescriptor();
    if (descriptor && descriptor->hasTextProperties) {
        const LLookDescriptor::TextProperties& text = descriptor->text;
        available = (text.rightFactor * mFrame.width + text.rightOffset) -
                    (text.leftFactor * mFrame.width + text.leftOffset);
    }
    const RCPtr<LFontText>& block = look->GetTextBlock();
    if (!block) {
        return !mText.IsEmpty();
    }
    if (mText.IsEmpty()) {
        return false;
    }
    // The block is laid out before its first line is measured.
    block->Layout();
    const double needed = block->GetLineRect(0).width;
    return available < needed;
}

// Phase 0 draws client areas, phase 1 non-client parts, and any other phase draws the label text
// and then the children for that look. When uncovered is given, it replaces region in the first
// two phases.
void LControl::PaintLooks(const RCPtr<LRenderer>& renderer, const RectRegion& region, uint32_t lookCount,
                          int32_t phase, RCPtrArray<LControl, 1, 0>* unclipped,
                          const std::vector<RegionRect>* uncovered) {
    // Mostly one look is weighted, and it is known: the others are not looked at.
    uint32_t first = 0;
    uint32_t end = lookCount;
    int32_t sole = -1;
    if (ChildrenLook(sole) && sole >= 0 && static_cast<uint32_t>(sole) < lookCount) {
        first = static_cast<uint32_t>(sole);
        end = first + 1;
    }
    for (uint32_t i = first; i < end; ++i) {
        const RCPtr<LLook>& look = mLooks->looks.GetAt(i);
        const float weight = GetLookWeight(static_cast<int32_t>(i));
        if (!look || !(weight > 0.0f)) {
            continue;
        }
        // A look at full weight draws with the control's opacity as it is: no state of its own.
        std::optional<CAutoClip> state;
        // A look at weight 0.25 draws with the opacity multiplied by 0.25, inside a CAutoClip
        // scope that is destroyed at the end of this iteration.
        if (!(weight >= 1.0f)) {
            state.emplace(renderer);
            CurrentRenderState(*renderer).opacity *= weight;
        }
        switch (phase) {
            case 0:
                if (uncovered != nullptr) {
                    look->DrawClientArea(*renderer, std::span<const RegionRect>(*uncovered));
                } else {
                    look->DrawClientArea(*renderer, region);
                }
                break;
            case 1:
                if (uncovered != nullptr) {
                    look->DrawNonClientParts(*renderer, std::span<const RegionRect>(*uncovered));
                } else {
                    look->DrawNonClientParts(*renderer, region);
                }
                break;
            default:
                // Label text shifts with the scroll offset only when mTextFollowsScroll is set.
                look->DrawLabelText(*renderer, region, mTextFollowsScroll ? mScrollOffset : PointT<double>{});
                if (mChildren.GetCount() != 0 && unclipped != nullptr) {
                    // Children are painted once for each weighted look that reaches this phase,
                    // with that look's index passed along.
                    PaintChildren(renderer, region, static_cast<int32_t>(i), *unclipped);
                }
                break;
        }
    }
}

// Returns true with index -1 when there are no looks, false when none or several present looks are
// weighted, and true with the index when exactly one is. The scan stops at the second weighted
// look, and its result is cached in sole.
bool LControl::ChildrenLook(int32_t& index) const {
    index = -1;
    const uint32_t count = GetLookCount();
    if (count == 0) {
        return true;
    }
    if (mLooks->sole == LookSet::kCurrentUnknown) {
        int32_t sole = -1;
        for (uint32_t i = 0; i < count; ++i) {
            if (mLooks->looks.GetAt(i) && GetLookWeight(static_cast<int32_t>(i)) > 0.0f) {
                if (sole >= 0) {
                    sole = LookSet::kSeveralWeighted;
                    break;
                }
                sole = static_cast<int32_t>(i);
            }
        }
        mLooks->sole = sole;
    }
    if (mLooks->sole < 0) {
        return false;
    }
    index = mLooks->sole;
    return true;
}

// Returns the stencil of the look GetLook chooses, or null when there is no look.
ConstRCPtr<LStencil> LControl::LookStencil(int32_t lookIndex) const {
    LLook* look = GetLook(lookIndex);
    return look != nullptr ? look->GetStencil() : nullptr;
}

// Fonts.

namespace {

// Uses the system font, or sans-serif at size 9 with style 0 when the query fails or yields an
// empty face or a non-positive size.
RCPtr<LFont> DefaultFont() {
    WString face;
    float size = 0.0f;
    uint32_t style = 0;
    if (GetApplicationServices().GetSystemFont(face, size, style) < 0 || face.IsEmpty() || size <= 0.0f) {
        return LFont::GetFont(WString(u"sans-serif"), 9.0f, 0);
    }
    return LFont::GetFont(face, size, static_cast<int32_t>(style));
}

}  // namespace

// Sets the inheritance flags before ApplyFont reads them. Without a skin, face, size and style are
// all passed as inherited (empty, 0 and -1). The descriptor must not be null.
void LControl::ApplySkinFont(const RCPtr<LControlDescriptor>& descriptor) {
    const RCPtr<LSkinDescriptor>& skin = descriptor->GetSkin();
    mFontInheritsFromParent = skin && skin->fontInheritsFromParent;
    mSizeIsRelative = skin && skin->fontSizeIsRelative;
    if (skin) {
        ApplyFont(skin->fontName, skin->fontSize, skin->fontStyle, skin->fontSizeIsRelative);
    } else {
        ApplyFont(WString(), 0.0f, -1, false);
    }
}

// Each of face, size and style comes from base (the parent's font when inheriting, else the
// default font) when inherited: an empty face, a size of 0 or less or mSizeIsRelative already set,
// a style of -1. With mSizeIsRelative set, base 10 with size 1.5 and relative gives 15.
int32_t LControl::ApplyFont(const WString& face, float size, int32_t style, bool relative) {
    RCPtr<LFont> base =
        mFontInheritsFromParent && mParent != nullptr && mParent->mFont ? mParent->mFont : DefaultFont();
    if (!base) {
        return E_FAIL;
    }
    const bool faceInherited = face.IsEmpty();
    const WString newFace = faceInherited ? base->GetFace() : face;
    const bool sizeInherited = size <= 0.0f || mSizeIsRelative;
    const float factor = relative && size > 0.0f ? size : 1.0f;
    const float newSize = sizeInherited ? base->GetSize() * factor : size;
    const bool styleInherited = style == -1;
    const int32_t newStyle = styleInherited ? base->GetStyle() : style;
    RCPtr<LFont> font = base;
    // A new font is requested only when some part differs from base; otherwise base itself is
    // used.
    if (newFace != base->GetFace() || newSize != base->GetSize() || newStyle != base->GetStyle()) {
        font = LFont::GetFont(newFace, newSize, newStyle);
    }
    if (!font) {
        return E_FAIL;
    }
    // The inheritance flags are recorded after SetFont, which clears them, and only when it did
    // not fail; a result of 1 for an unchanged font counts as success.
    const int32_t result = SetFont(font);
    if (result >= 0) {
        mFaceInherited = faceInherited;
        mSizeInherited = sizeInherited;
        mStyleInherited = styleInherited;
        mSizeIsRelative = relative;
        mSizeFactor = factor;
    }
    return result;
}

// Looks get the font even when it equals the current one; in that case 1 is returned and nothing
// else runs. Otherwise the font is stored, the inheritance flags are cleared, children re-derive
// their fonts, and unless the first layout is pending the control is re-laid out and invalidated.
int32_t LControl::SetFont(const RCPtr<LFont>& font) {
    if (!font) {
        return E_INVALIDARG;
    }
    GiveLooksFont(font);
    if (mFont && !(*mFont != *font)) {
        return 1;
    }
    RCPtr<LControl> hold = Self();
    mFont = font;
    mFaceInherited = false;
    mSizeInherited = false;
    mStyleInherited = false;
    OnFontChanged();
    for (uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        RCPtr<LControl> child = mChildren.GetAt(i, kOrderCreation);
        child->UpdateFont();
    }
    if (!mFirstLayoutPending) {
        UpdateLayout();
        InvalidateRect({0, 0, mFrame.width, mFrame.height}, ClipsToParent());
    }
    return S_OK;
}

// Re-derives the font from the parent's current font through ApplyFont, passing inherited parts as
// an empty face, size 0 or style -1, and a relative size as its stored factor. With factor 1.5 and
// a parent now at 12, the size becomes 18. Always returns S_OK.
int32_t LControl::UpdateFont() {
    if (!mFontInheritsFromParent || !(mFaceInherited || mSizeInherited || mStyleInherited) || !mFont) {
        return S_OK;
    }
    const WString face = mFaceInherited ? WString() : mFont->GetFace();
    float size = mFont->GetSize();
    if (mSizeInherited) {
        size = mSizeIsRelative ? mSizeFactor : 0.0f;
    }
    const int32_t style = mStyleInherited ? -1 : mFont->GetStyle();
    const bool relative = mSizeInherited && mSizeIsRelative;
    ApplyFont(face, size, style, relative);
    return S_OK;
}

// Does nothing here; SetFont calls it right after storing a new font and before the children are
// updated.
void LControl::OnFontChanged() {}

}  // namespace QV
