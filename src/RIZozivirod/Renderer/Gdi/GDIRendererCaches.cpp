// The renderer's two caches: bitmaps prepared at their destination size, and the shapes of
// polylines.
#include <cairo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "Platform/Graphics/PixelImage.h"
#include "RIZozivirod/Renderer/Gdi/GDIRenderer.h"

namespace QV {
namespace {

// The area of a straight-alpha pixel store as a premultiplied Cairo image.
cairo_surface_t* PremultipliedCopy(const Platform::PixelImage& image, const RectT<int32_t>& area) {
    // Cairo's ARGB32 pixels are premultiplied, so each source pixel goes through Premultiply
    // rather than a plain copy. If creation fails, Cairo's error surface is returned untouched,
    // and the caller owns the returned surface either way.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return surface;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < area.height; ++y) {
        // Source rows start at area.y and area.x. Destination rows use Cairo's byte stride, which
        // can exceed width * 4, so the offset is computed in ptrdiff_t.
        const uint32_t* from = image.GetRow(area.y + y) + area.x;
        auto* to = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < area.width; ++x) {
            to[x] = LGDIRenderer::Premultiply(from[x]);
        }
    }
    // Required after writing through the data pointer, so Cairo treats the contents as changed.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Steps of tiles, each at most 2^23 pixels.
double TileStep(int32_t side) {
    // For example, a 100-pixel side steps by 100, and a 10,000,000-pixel side steps by 8,388,608.
    return std::min<double>(side, 8388608.0);
}

// Device coordinates whose pixels Cairo's fixed-point arithmetic holds with room to spare.
constexpr double kWholePixelLimit = 4194304.0;  // 2^22

// pixman's OVER of one premultiplied source pixel onto a premultiplied pixel: per channel the
// pixel times what the source's alpha leaves (x * a + 128, plus its upper byte, divided by 256),
// the source added, saturated.
inline uint32_t OverPixel(uint32_t pixel, uint32_t source) {
    // One channel worked through: pixel 200, source alpha 128, source channel 100 gives 200 * 127
    // + 128 = 25528, then (25528 + 99) >> 8 = 100, plus 100 = 200. The alpha byte goes through the
    // same formula.
    const uint32_t alpha = source >> 24;
    // An opaque source replaces the pixel, which is also what the general formula gives.
    if (alpha == 0xFF) {
        return source;
    }
    // An all-zero premultiplied source is fully transparent and leaves the pixel unchanged.
    if (source == 0) {
        return pixel;
    }
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((pixel >> shift) & 0xFF) * (255 - alpha) + 0x80;
        t = (t + (t >> 8)) >> 8;
        result |= std::min<uint32_t>(t + ((source >> shift) & 0xFF), 255) << shift;
    }
    return result;
}

// OverPixel over `width` x `height` pixels, strides in pixels. Opaque source pixels are copies
// and transparent ones leave the pixel, so runs of four of either take no arithmetic.
void CompositeOver(uint32_t* __restrict pixels, ptrdiff_t pixelStride, const uint32_t* __restrict source,
                   ptrdiff_t sourceStride, int32_t width, int32_t height) {
#if defined(__SSE2__)
    // The arithmetic of pixman's SSE2 code: x * a + 128 times 257 / 65536 (the same as adding
    // the upper byte and dividing by 256), the sum saturated by packing.
    const __m128i zero = _mm_setzero_si128();
    // Masks the alpha byte of each of four pixels, to test whether all four are opaque.
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i half = _mm_set1_epi16(0x0080);
    const __m128i scale = _mm_set1_epi16(0x0101);
    const __m128i full = _mm_set1_epi16(0x00FF);
    // Two pixels, their channels in 16 bits.
    auto over = [&](__m128i pixel16, __m128i source16) {
        // After widening, each pixel fills four 16-bit lanes in B, G, R, A order. Broadcasting
        // lane 3 of each 64-bit half puts that pixel's alpha into all four of its lanes.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        // XOR with 0x00FF turns alpha into 255 - alpha. The product is at most 65025, which fits
        // the lane, and adding 128 cannot saturate.
        const __m128i product = _mm_adds_epu16(_mm_mullo_epi16(pixel16, _mm_xor_si128(alpha, full)), half);
        // The sum with the source can pass 255 here; it is only saturated when packing back to
        // bytes.
        return _mm_add_epi16(_mm_mulhi_epu16(product, scale), source16);
    };
#endif
    for (int32_t y = 0; y < height; ++y, pixels += pixelStride, source += sourceStride) {
        int32_t x = 0;
#if defined(__SSE2__)
        // Pixels go four at a time. The 0 to 3 left over in a row, or every pixel without SSE2, go
        // through the scalar loop below.
        for (; x + 4 <= width; x += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            auto* at = reinterpret_cast<__m128i*>(pixels + x);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, alphas), alphas)) == 0xFFFF) {
                _mm_storeu_si128(at, four);
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, zero)) != 0xFFFF) {
                const __m128i quad = _mm_loadu_si128(at);
                const __m128i low = over(_mm_unpacklo_epi8(quad, zero), _mm_unpacklo_epi8(four, zero));
                const __m128i high = over(_mm_unpackhi_epi8(quad, zero), _mm_unpackhi_epi8(four, zero));
                // packus saturates each 16-bit channel to 255 and joins the low and high pairs
                // back into four pixels.
                _mm_storeu_si128(at, _mm_packus_epi16(low, high));
            }
        }
#endif
        for (; x < width; ++x) {
            pixels[x] = OverPixel(pixels[x], source[x]);
        }
    }
}

}  // namespace

// Renders the bitmap's area into a new ARGB32 surface of exactly width x height, so later draws at
// that size only composite. When the sizes are equal, the resize check is skipped and the source
// is drawn unscaled.
RCPtr<LGDIRenderer::LCachedBitmap> LGDIRenderer::PrepareBitmap(const LBitmap& bitmap, int32_t width,
                                                               int32_t height, ResizeType resize) {
    const RectT<int32_t>& area = bitmap.GetArea();
    const Platform::PixelImage* image = bitmap.GetGdiplusBitmap();
    const bool sameSize = area.width == width && area.height == height;
    if (!sameSize && resize != ResizeType::Stretch && resize != ResizeType::Tile &&
        resize != ResizeType::Center) {
        QV_THROW_IN(std::invalid_argument, "QV::LGDIRenderer::DrawBitmap",
                    "Invalid ResizeType passed to DrawBitmap.");
    }
    // Negative sizes are clamped to zero before the surface is created.
    cairo_surface_t* picture =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0));
    // The entry is made before the early return, so an empty or failed preparation is still
    // cached, and DrawBitmap does not prepare it again for the same key.
    RCPtr<LCachedBitmap> cached(new LCachedBitmap(picture));
    if (image == nullptr || area.width <= 0 || area.height <= 0 || width <= 0 || height <= 0 ||
        cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        return cached;  // draws nothing
    }
    cairo_surface_t* source = PremultipliedCopy(*image, area);
    cairo_t* context = cairo_create(picture);
    const double sourceWidth = area.width;
    const double sourceHeight = area.height;
    // Draws the source unscaled with its top-left corner at (x, y), filling only the source's own
    // rectangle.
    auto drawSourceAt = [&](double x, double y) {
        cairo_set_source_surface(context, source, x, y);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(context, x, y, sourceWidth, sourceHeight);
        cairo_fill(context);
    };
    if (sameSize) {
        drawSourceAt(0, 0);
    } else if (resize == ResizeType::Stretch) {
        // The scale maps source units onto the picture. A 100 x 50 area drawn into 200 x 200
        // scales by 2 and 4, so the rectangle below, given in source units, covers the whole
        // picture.
        cairo_scale(context, width / sourceWidth, height / sourceHeight);
        cairo_set_source_surface(context, source, 0, 0);
        // The edges repeat their own pixels rather than fading into transparency.
        cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(context, 0, 0, sourceWidth, sourceHeight);
        cairo_fill(context);
    } else if (resize == ResizeType::Tile) {
        // A 100 x 100 area into 250 x 250 (ratios 2.5) takes the loop. Into 250 x 400 the height
        // ratio is 4, so the repeating pattern is used.
        if (width / sourceWidth < 3 && height / sourceHeight < 3) {
            // Few repeats: the tiles one by one.
            for (double x = 0; x < width; x += TileStep(area.width)) {
                for (double y = 0; y < height; y += TileStep(area.height)) {
                    drawSourceAt(x, y);
                }
            }
        } else {
            // Many repeats: one fill with the source repeated from the origin.
            cairo_set_source_surface(context, source, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_REPEAT);
            // Nearest filtering copies repeated pixels exactly instead of blending across the tile
            // seams.
            cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
            cairo_rectangle(context, 0, 0, width, height);
            cairo_fill(context);
        }
    } else {
        // Centred without rounding: an odd difference falls between pixels.
        drawSourceAt((width - sourceWidth) * 0.5, (height - sourceHeight) * 0.5);
    }
    // Only the context and the temporary source are released; the picture belongs to the cached
    // entry. The flush lets DrawPictureInPlace read the picture's memory directly.
    cairo_destroy(context);
    cairo_surface_destroy(source);
    cairo_surface_flush(picture);
    return cached;
}

// Draws from a cache of pictures prepared at the destination's size. It composites straight into
// surface memory when the drawing lands on whole pixels, and draws through Cairo otherwise.
int32_t LGDIRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                                 ResizeType resize) {
    if (CurrentContext() == nullptr) {
        QV_THROW_IN(std::runtime_error, "QV::LGDIRenderer::DrawBitmap");
    }
    if (!bitmap) {
        return E_INVALIDARG;
    }
    // The key holds only the bitmap and the destination size, so drawing the same bitmap at
    // another position reuses its picture.
    RCPtr<LCachedBitmap>* slot =
        mBitmapCache->GetEntry(BitmapKey{bitmap, destination.width, destination.height}, false);
    if (!*slot) {
        *slot = PrepareBitmap(*bitmap, destination.width, destination.height, resize);
    }
    cairo_surface_t* picture = (*slot)->GetPicture();
    // An empty destination, or a picture Cairo could not create, draws nothing and still reports
    // success.
    if (destination.width <= 0 || destination.height <= 0 ||
        cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        return S_OK;
    }
    // The fast path returns false whenever it cannot reproduce Cairo's result, and drawing falls
    // through to Cairo below.
    if (DrawPictureInPlace(picture, destination)) {
        return S_OK;
    }
    // Save and restore keep this source pattern from carrying over to later drawing on the shared
    // context. The picture already has the destination's size, so nearest filtering copies its
    // pixels one to one.
    cairo_t* context = Graphics();
    cairo_save(context);
    cairo_set_source_surface(context, picture, destination.x, destination.y);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_rectangle(context, destination.x, destination.y, destination.width, destination.height);
    cairo_fill(context);
    cairo_restore(context);
    return S_OK;
}

// Checks whether the next drawing maps onto whole device pixels with plain OVER. If so, it fills
// area with the clip intersected with the surface, plus the integer origin; any condition it
// cannot confirm returns false.
bool LGDIRenderer::NextDrawingInWholePixels(PixelArea& area) const {
    cairo_t* context = CurrentContext();
    // The clip must be either pending or already applied to this context; otherwise the clip Cairo
    // holds is not known here.
    if (context == nullptr || (!mClipPending && mClipContext != context)) {
        return false;
    }
    const DeviceClip clip = mClipPending ? ToDeviceClip(mPendingClipRect, mPendingClipOrigin) : mAppliedClip;
    const PointT<double>& origin = mCurrentTarget->GetState().origin;
    auto whole = [](double value) { return std::floor(value) == value; };
    // A fractional origin would put pixels between device pixels. The 2^22 bound keeps coordinates
    // well inside Cairo's fixed-point range.
    if (!whole(origin.x) || !whole(origin.y) || std::fabs(origin.x) > kWholePixelLimit ||
        std::fabs(origin.y) > kWholePixelLimit) {
        return false;
    }
    cairo_surface_t* surface = mCurrentTarget->GetDrawingSurface()->GetBitmap();
    // A context in error draws nothing: Cairo's to find out.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS || cairo_get_operator(context) != CAIRO_OPERATOR_OVER ||
        cairo_get_group_target(context) != surface ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    // A device offset or scale would move or resize pixels relative to user coordinates.
    if (offsetX != 0.0 || offsetY != 0.0 || scaleX != 1.0 || scaleY != 1.0) {
        return false;
    }
    double left = 0.0;
    double top = 0.0;
    double right = cairo_image_surface_get_width(surface);
    double bottom = cairo_image_surface_get_height(surface);
    if (!clip.none) {
        // Fractional clip edges would cover pixels partially, which a direct copy cannot
        // reproduce.
        if (!whole(clip.left) || !whole(clip.top) || !whole(clip.width) || !whole(clip.height)) {
            return false;
        }
        left = std::max(left, clip.left);
        top = std::max(top, clip.top);
        right = std::min(right, clip.left + clip.width);
        bottom = std::min(bottom, clip.top + clip.height);
    }
    // The fields are left, top, right, bottom, then the origin. An 800 x 600 surface with clip
    // (10, 20, 100, 50) gives left 10, top 20, right 110, bottom 70.
    area = {static_cast<int32_t>(left),   static_cast<int32_t>(top),      static_cast<int32_t>(right),
            static_cast<int32_t>(bottom), static_cast<int32_t>(origin.x), static_cast<int32_t>(origin.y)};
    return true;
}

// Composites a picture of the destination's exact size straight into the surface memory. Returns
// false to hand drawing back to Cairo, and true when it drew or when nothing was visible.
bool LGDIRenderer::DrawPictureInPlace(cairo_surface_t* picture, const RectT<int32_t>& destination) {
    PixelArea area;
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(picture) != destination.width ||
        cairo_image_surface_get_height(picture) != destination.height || !NextDrawingInWholePixels(area)) {
        return false;
    }
    // 64-bit sums keep destination plus origin from overflowing before the range checks.
    const int64_t x = int64_t{destination.x} + area.originX;
    const int64_t y = int64_t{destination.y} + area.originY;
    if (std::fabs(static_cast<double>(x)) > kWholePixelLimit ||
        std::fabs(static_cast<double>(y)) > kWholePixelLimit ||
        std::fabs(static_cast<double>(x + destination.width)) > kWholePixelLimit ||
        std::fabs(static_cast<double>(y + destination.height)) > kWholePixelLimit) {
        return false;
    }
    // Destination (5, 5, 100, 100) with origin (0, 0) and area (10, 20)-(110, 70) gives (10,
    // 20)-(105, 70), read from the picture starting at (5, 15).
    const int64_t left = std::max<int64_t>(x, area.left);
    const int64_t top = std::max<int64_t>(y, area.top);
    const int64_t right = std::min<int64_t>(x + destination.width, area.right);
    const int64_t bottom = std::min<int64_t>(y + destination.height, area.bottom);
    if (left >= right || top >= bottom) {
        return true;
    }
    cairo_surface_t* surface = mCurrentTarget->GetDrawingSurface()->GetBitmap();
    const unsigned char* from = cairo_image_surface_get_data(picture);
    if (from == nullptr || cairo_image_surface_get_data(surface) == nullptr) {
        return false;
    }
    // Flushing first lets any drawing Cairo still holds for the surface land before the composite
    // goes on top.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    const ptrdiff_t fromStride = cairo_image_surface_get_stride(picture);
    // Byte strides are divided by four for pixel pointers, and both surfaces start at the clipped
    // top-left corner.
    CompositeOver(reinterpret_cast<uint32_t*>(data + top * stride) + left, stride / 4,
                  reinterpret_cast<const uint32_t*>(from + (top - y) * fromStride) + (left - x),
                  fromStride / 4, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
    // Only the rectangle that was written is reported to Cairo as changed.
    cairo_surface_mark_dirty_rectangle(surface, static_cast<int>(left), static_cast<int>(top),
                                       static_cast<int>(right - left), static_cast<int>(bottom - top));
    return true;
}

// Shared by the four polyline operations. It builds the shape once as a Cairo path in the
// polyline's own coordinates, caches it per polyline, and replays it under the given offset and
// scale before filling or stroking.
int32_t LGDIRenderer::DrawPath(PolylineT<float>& polyline, const Color& color, const PointT<float>& offset,
                               const PointT<float>& scale, bool keepCached, LGraphicsPath::Kind kind,
                               bool fill) {
    cairo_t* context = Graphics();
    if (context == nullptr) {
        return S_OK;
    }
    // The changed flag is cleared here, so the stale shape must be dropped in the same step.
    RCPtr<LGraphicsPath>* slot = mPathCache->GetEntry(polyline, false);
    if (polyline.changed) {
        polyline.changed = false;
        *slot = nullptr;
    }
    // One polyline drawn by another of the four operations needs its shape built that way.
    if (*slot && (*slot)->GetKind() != kind) {
        *slot = nullptr;
    }
    if (!*slot) {
        cairo_save(context);
        // The path is built under the identity matrix, so the copied path holds the points as
        // given, whatever transform the context carries.
        cairo_identity_matrix(context);
        cairo_new_path(context);
        const auto& points = polyline.points;
        if (kind == LGraphicsPath::Kind::Segments) {
            // Points pair up into segments and an odd last point is ignored: five points give
            // segments 0-1 and 2-3.
            for (size_t i = 0; i + 1 < points.size(); i += 2) {
                cairo_move_to(context, points[i].x, points[i].y);
                cairo_line_to(context, points[i + 1].x, points[i + 1].y);
            }
        } else if (!points.empty()) {
            cairo_move_to(context, points[0].x, points[0].y);
            for (size_t i = 1; i < points.size(); ++i) {
                cairo_line_to(context, points[i].x, points[i].y);
            }
            if (kind == LGraphicsPath::Kind::Closed) {
                cairo_close_path(context);
            }
        }
        *slot = RCPtr<LGraphicsPath>(new LGraphicsPath(cairo_copy_path(context), kind));
        // Clearing the path keeps it from being drawn by later operations; restore brings back the
        // matrix.
        cairo_new_path(context);
        cairo_restore(context);
    }
    // This separate reference keeps the path alive even if the slot is cleared at the end.
    const RCPtr<LGraphicsPath> path = *slot;

    // Offsets, infinities included, are held to plus or minus 2^52 before they reach Translate.
    constexpr double kLimit = 4503599627370496.0;  // 2^52
    const PointT<double> shift{std::clamp<double>(offset.x, -kLimit, kLimit),
                               std::clamp<double>(offset.y, -kLimit, kLimit)};
    Translate(shift);
    context = Graphics();
    cairo_save(context);
    if (!fill) {
        // Pixel centres lie on whole coordinates.
        cairo_translate(context, 0.5, 0.5);
    }
    constexpr float kEpsilon = 1.1920929e-6f;
    if (std::fabs(scale.x - 1.0f) > kEpsilon || std::fabs(scale.y - 1.0f) > kEpsilon) {
        cairo_scale(context, scale.x, scale.y);
    }
    cairo_new_path(context);
    cairo_append_path(context, path->GetPath());
    // The pen is not scaled with the points.
    cairo_restore(context);
    SetSourceColor(context, color);
    if (fill) {
        // With even-odd filling, overlapping parts of a self-crossing polygon become holes.
        cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(context);
    } else {
        cairo_set_line_width(context, polyline.lineWidth);
        cairo_stroke(context);
    }
    Translate({-shift.x, -shift.y});
    // Without keepCached, the shape is dropped after one use and rebuilt next time.
    if (!keepCached) {
        *slot = nullptr;
    }
    return S_OK;
}

int32_t LGDIRenderer::DrawLineSegments(PolylineT<float>& polyline, const Color& color,
                                       const PointT<float>& offset, const PointT<float>& scale,
                                       bool keepCached) {
    // Segments strokes consecutive pairs of points as separate lines.
    return DrawPath(polyline, color, offset, scale, keepCached, LGraphicsPath::Kind::Segments, false);
}

int32_t LGDIRenderer::DrawPolyline(PolylineT<float>& polyline, const Color& color,
                                   const PointT<float>& offset, const PointT<float>& scale, bool keepCached) {
    // Open strokes the points as one line that is not closed.
    return DrawPath(polyline, color, offset, scale, keepCached, LGraphicsPath::Kind::Open, false);
}

int32_t LGDIRenderer::DrawPolygon(PolylineT<float>& polyline, const Color& color, const PointT<float>& offset,
                                  const PointT<float>& scale, bool keepCached) {
    // Closed strokes the points and joins the last back to the first.
    return DrawPath(polyline, color, offset, scale, keepCached, LGraphicsPath::Kind::Closed, false);
}

int32_t LGDIRenderer::FillPolygon(PolylineT<float>& polyline, const Color& color, const PointT<float>& offset,
                                  const PointT<float>& scale, bool keepCached) {
    // Uses the same Closed kind as DrawPolygon, so both operations share one cached path.
    return DrawPath(polyline, color, offset, scale, keepCached, LGraphicsPath::Kind::Closed, true);
}

}  // namespace QV
