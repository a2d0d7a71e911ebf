/*
 * Builds and queries skin parts. A descriptor loads its image and mask sub-bitmaps on demand,
 * makes one LVisualPart and caches it, and SetOwner counts that cache link as an internal
 * reference of the part. The constructor bakes a colorizer into a bitmap when it can, so Draw
 * either draws that bitmap with the resize type or fills a rectangle with the colorizer's colour
 * scaled by the alpha modifier. GetColorAtPoint maps a point of the drawn size back to the part's
 * own pixels for each resize type and reads them through SampleColor. ReleaseInternalReferences
 * undoes SetOwner and empties the descriptor's cache, so the next GetVisualPart builds the part
 * again.
 */
#include "RIZozivirod/ControlBase/VisualPart.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "RIZozivirod/ControlBase/LookDescriptor.h"
#include "RIZozivirod/Renderer/Renderer.h"

namespace QV {

namespace {

constexpr float kPartLimit = 8388608.0f;  // 2^23: beyond it floats have no fraction left

// NaN becomes 0 and anything past the limit is pinned to it, e.g. 1e9 becomes 8388608.
float ClampPartValue(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, -kPartLimit, kPartLimit);
}

// Half away from zero, saturating.
int32_t Round(float value) {
    return RoundToInt32(static_cast<double>(value));
}

// Rounded down, with a relative tolerance of 2^-23 so that a product that should be whole and
// came out a hair below still counts as that whole number.
double FloorWithTolerance(double value) {
    // Example: 2.9999998 gains about 3.6e-7 and becomes 3.00000016, which floors to 3; 2.5 gains
    // only about 3e-7 and still floors to 2.
    return std::floor(value + std::fabs(value) * (1.0 / 8388608.0));
}

}  // namespace

LVisualPart::LVisualPart(const WString& name, const RCPtr<LBitmap>& bitmap, const PointT<int32_t>& size,
                         ResizeType resizeType, const RCPtr<LColorizer>& colorizer, float alphaModifier,
                         const RCPtr<LBitmap>& mask)
    : mName(name),
      mBitmap(bitmap),
      mSize(size),
      mResizeType(resizeType),
      mColorizer(colorizer),
      mAlphaModifier(alphaModifier),
      mMask(mask) {
    // A bitmap's own area overrides the size passed in, so that size only matters for parts
    // without a picture.
    if (mBitmap) {
        mSize = {mBitmap->GetArea().width, mBitmap->GetArea().height};
    }
    // A plain solid fill with neither bitmap nor mask is left for Draw to fill; any other
    // colorizer is baked into a new bitmap of mSize here.
    if (mColorizer && (mBitmap || mMask || mColorizer->type != LColorizer::kSolidFill)) {
        try {
            RCPtr<LBitmap> tinted =
                LBitmap::CreatePartBitmap(mColorizer, mAlphaModifier, mSize, mBitmap, mMask);
            // The tinted bitmap replaces the original only when it has GDI+ pixels behind it;
            // otherwise the original, possibly null, stays.
            if (tinted && tinted->GetGdiplusBitmap() != nullptr) {
                mBitmap = tinted;
            }
        } catch (const std::exception&) {
            // A colorizer that cannot be applied (a gradient, an image and a mask together, no
            // size): the part keeps its untinted picture, or is filled with the colorizer's colour.
        }
    }
}

LVisualPart::~LVisualPart() = default;

// Colour with its alpha scaled, e.g. alpha 0.5 and modifier 0.5 give 0.25. It needs mColorizer;
// both callers test for it first.
uint32_t LVisualPart::FillColor() const {
    Color color = mColorizer->color;
    color.alpha *= mAlphaModifier;
    return color.ToARGB();
}

bool LVisualPart::FillsOpaquely() const {
    // A top byte of 0xFF in the ARGB word is full alpha; a centred fill covers only mSize, so it
    // never counts as covering everything.
    return !mBitmap && mColorizer && mColorizer->type == LColorizer::kSolidFill &&
           mResizeType != ResizeType::Center && (FillColor() >> 24) == 0xFF;
}

int32_t LVisualPart::Draw(LRenderer& renderer, const PointT<float>& size) {
    const int32_t w = Round(size.x);
    const int32_t h = Round(size.y);
    // A bitmap, baked or plain, is drawn alone; the colorizer is not consulted again.
    if (mBitmap) {
        renderer.DrawBitmap(mBitmap, {0, 0, w, h}, mResizeType);
        return S_OK;
    }
    if (!mColorizer) {
        return S_FALSE;  // a picture that could not be loaded, and no colour to stand in for it
    }
    Color color = mColorizer->color;
    color.alpha *= mAlphaModifier;
    // Written in the negated form so that a NaN alpha also draws nothing.
    if (!(color.alpha > 0.0f)) {
        return S_OK;
    }
    RectT<int32_t> rect{0, 0, w, h};
    // Example: w 100 and mSize.x 20 give x 40. Integer division puts an odd extra pixel on the
    // right, and a destination smaller than the part gives a negative offset.
    if (mResizeType == ResizeType::Center) {
        rect = {(w - mSize.x) / 2, (h - mSize.y) / 2, mSize.x, mSize.y};
    }
    renderer.FillRect(rect, color, true);
    return S_OK;
}

uint32_t LVisualPart::SampleColor(const PointT<int32_t>& point) const {
    // Coordinates are in the part's own size; anything outside reads as kTransparent.
    if (point.x < 0 || point.y < 0 || point.x >= mSize.x || point.y >= mSize.y) {
        return kTransparent;
    }
    if (mBitmap) {
        return mBitmap->GetPixel(point.x, point.y).ToARGB();
    }
    if (!mColorizer) {
        return kTransparent;
    }
    // A gradient or any other non-solid colorizer has no single colour to report here and throws.
    if (mColorizer->type == LColorizer::kLinearGradient) {
        QV_THROW_IN(std::runtime_error, "QV::LVisualPart::GetColorAtPoint");
    }
    if (mColorizer->type != LColorizer::kSolidFill) {
        QV_THROW_IN(std::runtime_error, "QV::LVisualPart::GetColorAtPoint");
    }
    return FillColor();
}

uint32_t LVisualPart::GetColorAtPoint(const PointT<float>& point,
                                      const PointT<float>& destinationSize) const {
    const float width = ClampPartValue(static_cast<float>(mSize.x));
    const float height = ClampPartValue(static_cast<float>(mSize.y));
    constexpr float kEpsilon = 1.1920929e-6f;
    // Drawn at its own size, within kEpsilon on both axes, the point maps straight to a part pixel
    // after rounding.
    if (std::fabs(destinationSize.x - width) <= kEpsilon &&
        std::fabs(destinationSize.y - height) <= kEpsilon) {
        return SampleColor({Round(point.x), Round(point.y)});
    }
    // In the negated form, a NaN coordinate also returns transparent.
    if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < destinationSize.x && point.y < destinationSize.y)) {
        return kTransparent;
    }
    switch (mResizeType) {
        case ResizeType::Tile: {
            // The tile size is rounded half up, so a width of 0.4 gives 0.
            const int64_t tileWidth = static_cast<int64_t>(width + 0.5f);
            const int64_t tileHeight = static_cast<int64_t>(height + 0.5f);
            // A part less than half a pixel wide or high has no tile to repeat.
            if (tileWidth <= 0 || tileHeight <= 0) {
                return kTransparent;
            }
            // Example: tileWidth 16 and point.x 37.6 give 38 % 16 = 6.
            const int64_t x = static_cast<int64_t>(point.x + 0.5f) % tileWidth;
            const int64_t y = static_cast<int64_t>(point.y + 0.5f) % tileHeight;
            return SampleColor({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        }
        case ResizeType::Center:
            // Example: destination 100, part 20 and point 45 give 45 − 40 = 5.
            return SampleColor({Round(point.x - (destinationSize.x - width) * 0.5f),
                                Round(point.y - (destinationSize.y - height) * 0.5f)});
        case ResizeType::Stretch: {
            const float u = width / destinationSize.x;
            const float v = height / destinationSize.y;
            // Enlarged on both axes: plain scaling and truncation. Example: a part of 10 drawn at
            // 40 gives u 0.25, so point 25 maps to 6.25, which is pixel 6.
            if (destinationSize.x >= width && destinationSize.y >= height) {
                return SampleColor({static_cast<int32_t>(u * point.x), static_cast<int32_t>(v * point.y)});
            }
            // Reduced: the destination pixel covers a block of part pixels; the first one that is
            // not transparent, column by column, answers.
            const double left = static_cast<double>(u) * point.x;
            const double top = static_cast<double>(v) * point.y;
            double x0 = FloorWithTolerance(left);
            double x1 = FloorWithTolerance(left + std::max(u, 1.0f));
            double y0 = FloorWithTolerance(top);
            double y1 = FloorWithTolerance(top + std::max(v, 1.0f));
            if (x1 < x0) {
                std::swap(x0, x1);
            }
            if (y1 < y0) {
                std::swap(y0, y1);
            }
            // Only the block's pixels inside the part can answer anything but transparent.
            const int32_t first = static_cast<int32_t>(std::max(x0, 0.0));
            const int32_t last = static_cast<int32_t>(std::min(x1, static_cast<double>(mSize.x)));
            const int32_t firstRow = static_cast<int32_t>(std::max(y0, 0.0));
            const int32_t lastRow = static_cast<int32_t>(std::min(y1, static_cast<double>(mSize.y)));
            uint32_t sample = kTransparent;
            for (int32_t x = first; x < last; ++x) {
                for (int32_t y = firstRow; y < lastRow; ++y) {
                    sample = SampleColor({x, y});
                    // The top byte is alpha. Columns are the outer loop and rows the inner one.
                    if ((sample >> 24) != 0) {
                        return sample;
                    }
                }
            }
            // When every pixel is transparent, the last sample returns with its colour channels
            // kept; an empty block returns kTransparent.
            return sample;
        }
    }
    // Reached only for a resize type outside the three cases.
    QV_THROW_IN(std::runtime_error, "QV::LVisualPart::GetColorAtPoint");
}

void LVisualPart::SetOwner(LVisualPartDescriptor* owner) {
    // Only the first non-null owner adds a reference. Switching owners or setting the same one
    // again adds none, and passing null subtracts none; DetachOwner does that.
    if (mOwner == nullptr && owner != nullptr) {
        AddInternalReferences(1);
    }
    mOwner = owner;
}

int32_t LVisualPart::ReleaseInternalReferences() {
    // S_FALSE when there is nothing internal to release, and S_OK with nothing done when no owner
    // holds the part.
    if (GetInternalRefCount() == 0) {
        return S_FALSE;
    }
    if (mOwner == nullptr) {
        return S_OK;
    }
    LVisualPartDescriptor* owner = mOwner;
    mOwner = nullptr;
    // Uncounted before the cache lets go, so that release is not taken for the last outside one.
    AddInternalReferences(-1);
    // mOwner is already cleared and copied to a local, so the part reads none of its members once
    // the cache lets go of it.
    owner->mCachedPart = nullptr;
    return S_OK;
}

// Loads the whole image by path, then cuts out the referenced rectangle; null when the path loads
// nothing.
RCPtr<LBitmap> LVisualPartDescriptor::LoadPartBitmap(const BitmapReference& reference) {
    RCPtr<LBitmap> bitmap = LBitmap::GetBitmap(reference.path);
    if (!bitmap) {
        return {};
    }
    return bitmap->CreateSubBitmap(reference.x, reference.y, reference.width, reference.height);
}

RCPtr<LVisualPart> LVisualPartDescriptor::GetVisualPart() {
    // A cached part is shared by every caller until ReleaseInternalReferences clears the cache.
    if (mCachedPart) {
        return mCachedPart;
    }
    RCPtr<LBitmap> maskBitmap;
    // An empty path skips loading; a path that fails to load leaves the bitmap null.
    if (!mask.path.IsEmpty()) {
        maskBitmap = LoadPartBitmap(mask);
    }
    RCPtr<LBitmap> imageBitmap;
    if (!image.path.IsEmpty()) {
        imageBitmap = LoadPartBitmap(image);
    }
    // With neither a picture nor a colour there is no part and nothing is cached, so every call
    // tries the load again.
    if (!imageBitmap && !colorizer) {
        return {};
    }
    RCPtr<LVisualPart> part(new LVisualPart(name, imageBitmap, {width, height},
                                            static_cast<ResizeType>(resizeType), colorizer, alphaModifier,
                                            maskBitmap));
    mCachedPart = part;
    // SetOwner adds the internal reference that stands for this cache entry.
    part->SetOwner(this);
    return part;
}

RCPtr<LVisualPart> LDockedPart::GetVisualPart() const {
    // A docked part without a descriptor yields a null part.
    return part ? part->GetVisualPart() : RCPtr<LVisualPart>();
}

}  // namespace QV
