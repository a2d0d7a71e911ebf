/*
 * Tests the GDI renderer's caches: prepared bitmap pictures keyed by bitmap and drawn size, and
 * shapes built from polylines. The fixture draws a pattern bitmap whose every pixel encodes its
 * own coordinates, so reading pixels back shows which source pixel landed where. The prepared
 * count and the live count of LCachedBitmap let tests see cache hits, evictions, purges and
 * releases. Draw renders one bitmap into a fresh target the size of its destination and returns
 * the pixels row by row. Later tests hold the renderer's own 1:1 blending to Cairo's compositing,
 * then check error reporting and when polyline shapes are kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "RIZozivirod/Renderer/Gdi/GDIRendererTestSupport.h"
#include "RIZozivirod/Utilities/Graphics/Bitmap.h"
#include "RIZozivirod/Utilities/Graphics/Polyline.h"

namespace QV {
namespace {

class GDIRendererCaches : public GDIRendererTest {
protected:
    // A bitmap whose every pixel differs: (x, y) holds 0xFF, x, y, 0x80.
    static RCPtr<LBitmap> Pattern(int32_t width, int32_t height) {
        // The bitmap starts clear; every pixel is then overwritten.
        RCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap({width, height}, Color::FromARGB(kClear));
        RCPtr<LBitmapData> data = bitmap->LockData();
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                *data->GetPixelPointer(x, y) = 0xFF000080u | (static_cast<uint32_t>(x) << 16) | (y << 8);
            }
        }
        return bitmap;
    }

    // A running total of pictures prepared, so tests compare differences, never absolute values.
    static int64_t Prepared() { return LGDIRenderer::LCachedBitmap::GetPreparedCount(); }

    std::vector<uint32_t> Draw(const RCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                               ResizeType resize) {
        auto target = MakeTarget(destination.width, destination.height, true);
        Frame(target, {{0, 0, 1, 1}}, [&] { renderer->DrawBitmap(bitmap, destination, resize); });
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < destination.height; ++y) {
            for (int32_t x = 0; x < destination.width; ++x) {
                // Pixels are stored row by row, so pixel (x, y) is at index y × width + x.
                pixels.push_back(Pixel(target, x, y));
            }
        }
        return pixels;
    }
};

TEST_F(GDIRendererCaches, OnePreparedPicturePerBitmapAndSize) {
    RCPtr<LBitmap> bitmap = Pattern(10, 10);
    auto target = MakeTarget(100, 100, true);
    const int64_t before = Prepared();
    Frame(target, {{0, 0, 1, 1}}, [&] {
        renderer->DrawBitmap(bitmap, {0, 0, 40, 20}, ResizeType::Stretch);
        renderer->DrawBitmap(bitmap, {50, 50, 40, 20}, ResizeType::Stretch);  // hit: same size elsewhere
        renderer->DrawBitmap(bitmap, {0, 0, 41, 20}, ResizeType::Stretch);    // miss: another size
        renderer->DrawBitmap(bitmap, {0, 0, 40, 20}, ResizeType::Tile);       // hit: the key is the size
        // A sub-bitmap is another bitmap, so even at a cached size it misses.
        renderer->DrawBitmap(bitmap->CreateSubBitmap(0, 0, 5, 5), {0, 0, 40, 20}, ResizeType::Stretch);
    });
    // Three prepares: 40 x 20, 41 x 20 and the sub-bitmap; the second 40 x 20 draw and the tiled
    // one are hits.
    EXPECT_EQ(Prepared() - before, 3);
    // The picture is drawn where asked, with the origin.
    Frame(target, {{0, 0, 1, 1}}, [&] {
        renderer->PushState();
        renderer->PushOrigin({3, 4});
        renderer->DrawBitmap(bitmap, {60, 10, 10, 10}, ResizeType::Stretch);
        renderer->PopState();
    });
    // Trace: the origin (3, 4) plus the destination (60, 10) puts source pixel (0, 0) at (63, 14),
    // and source (9, 9) lands at (72, 23).
    EXPECT_EQ(Pixel(target, 63, 14), 0xFF000080u);
    EXPECT_EQ(Pixel(target, 72, 23), 0xFF090980u);
}

TEST_F(GDIRendererCaches, TheLeastRecentlyUsedPictureMakesRoomAndMemoryStaysBounded) {
    RCPtr<LBitmap> bitmap = Pattern(4, 4);
    auto target = MakeTarget(8, 8, true);
    const int32_t liveBefore = LGDIRenderer::LCachedBitmap::GetLiveCount();
    Frame(target, {{0, 0, 1, 1}}, [&] {
        // Fills the cache with sizes 1 to the capacity, one picture each.
        for (int32_t size = 1; size <= LGDIRenderer::kCacheCapacity; ++size) {
            renderer->DrawBitmap(bitmap, {0, 0, size, 1}, ResizeType::Stretch);
        }
        // Size 1 becomes the most recently used, which leaves size 2 as the least recently used.
        renderer->DrawBitmap(bitmap, {0, 0, 1, 1}, ResizeType::Stretch);  // the oldest, used again
        const int64_t before = Prepared();
        renderer->DrawBitmap(bitmap, {0, 0, 1000, 1}, ResizeType::Stretch);  // takes size 2's place
        renderer->DrawBitmap(bitmap, {0, 0, 1, 1}, ResizeType::Stretch);
        renderer->DrawBitmap(bitmap, {0, 0, 3, 1}, ResizeType::Stretch);
        // Sizes 1 and 3 were still cached, so only the new size 1000 was prepared.
        EXPECT_EQ(Prepared() - before, 1);
        renderer->DrawBitmap(bitmap, {0, 0, 2, 1}, ResizeType::Stretch);
        // Size 2 had been evicted and is prepared again, pushing out the next least recently used
        // picture.
        EXPECT_EQ(Prepared() - before, 2);
        // Three hundred new sizes churn through the cache without growing it.
        for (int32_t size = 2000; size < 2300; ++size) {
            renderer->DrawBitmap(bitmap, {0, 0, size, 1}, ResizeType::Stretch);
        }
    });
    // The cache holds exactly its capacity, however many sizes were drawn.
    EXPECT_EQ(LGDIRenderer::LCachedBitmap::GetLiveCount() - liveBefore, LGDIRenderer::kCacheCapacity);
    // Releasing the renderer releases every picture it held.
    renderer = nullptr;
    EXPECT_EQ(LGDIRenderer::LCachedBitmap::GetLiveCount(), liveBefore);
}

TEST_F(GDIRendererCaches, PicturesUnusedForAPurgePeriodAreDropped) {
    RCPtr<LBitmap> bitmap = Pattern(4, 4);
    auto target = MakeTarget(20, 20, true);
    const RectT<int32_t> a{0, 0, 8, 8};
    const RectT<int32_t> b{0, 0, 9, 9};
    auto frame = [&](std::initializer_list<RectT<int32_t>> draws) {
        Frame(target, {{0, 0, 1, 1}}, [&] {
            for (const RectT<int32_t>& d : draws) {
                renderer->DrawBitmap(bitmap, d, ResizeType::Stretch);
            }
        });
    };
    const int32_t live = LGDIRenderer::LCachedBitmap::GetLiveCount();
    frame({a, b});
    // Exactly the period has passed, and no purge runs yet.
    services->AdvanceMs(300000);  // not more than the period: nothing purged
    frame({b});
    EXPECT_EQ(LGDIRenderer::LCachedBitmap::GetLiveCount() - live, 2);
    // One millisecond past the period the first purge runs; a and b were both used since the
    // start, so both stay.
    services->AdvanceMs(1);  // the first purge: everything was used since the start
    frame({b});
    EXPECT_EQ(LGDIRenderer::LCachedBitmap::GetLiveCount() - live, 2);
    // Another period later a has not been drawn since that purge and is dropped, while b was drawn
    // and stays.
    services->AdvanceMs(300001);  // a was not used since that purge
    frame({b});
    EXPECT_EQ(LGDIRenderer::LCachedBitmap::GetLiveCount() - live, 1);
    const int64_t before = Prepared();
    frame({a, b});
    // Only a is prepared again; b is a hit.
    EXPECT_EQ(Prepared() - before, 1);  // a prepared again, b still there
}

TEST_F(GDIRendererCaches, ResizeTypes) {
    // Both tile paths give the same pixels: 2.9 repeats are drawn tile by tile, 3 by one fill.
    RCPtr<LBitmap> pattern = Pattern(10, 10);
    // 29 / 10 gives 2.9 repeats, drawn tile by tile, while 30 gives exactly 3, drawn by one fill.
    const std::vector<uint32_t> tiles = Draw(pattern, {0, 0, 29, 29}, ResizeType::Tile);
    const std::vector<uint32_t> filled = Draw(pattern, {0, 0, 30, 30}, ResizeType::Tile);
    for (int32_t y = 0; y < 29; ++y) {
        for (int32_t x = 0; x < 29; ++x) {
            // Rows are 29 pixels wide in one result and 30 in the other, so the indexes differ
            // while the pixels must match.
            ASSERT_EQ(tiles[y * 29 + x], filled[y * 30 + x]) << x << ", " << y;
            // Trace: (23, 15) repeats source pixel (3, 5), 0xFF030580.
            ASSERT_EQ(tiles[y * 29 + x], 0xFF000080u | ((x % 10) << 16) | ((y % 10) << 8)) << x << ", " << y;
        }
    }
    // Stretching a plain colour keeps it to the edges.
    RCPtr<LBitmap> red = LBitmap::CreateFilledBitmap({3, 2}, Color::FromARGB(kRed));
    // Every pixel, edges included, must stay fully red.
    for (uint32_t pixel : Draw(red, {0, 0, 17, 9}, ResizeType::Stretch)) {
        ASSERT_EQ(pixel, kRed);
    }
    // Centred without rounding: an odd difference leaves half-covered edges.
    const std::vector<uint32_t> even = Draw(red, {0, 0, 5, 4}, ResizeType::Center);
    EXPECT_EQ(even[1 * 5 + 0], kClear);
    EXPECT_EQ(even[1 * 5 + 1], kRed);
    EXPECT_EQ(even[2 * 5 + 3], kRed);
    EXPECT_EQ(even[2 * 5 + 4], kClear);
    // 3 x 2 in 4 x 2 leaves a gap of 1, so the picture starts half a pixel in and the first and
    // last columns are only partly covered.
    const std::vector<uint32_t> odd = Draw(red, {0, 0, 4, 2}, ResizeType::Center);
    EXPECT_GT(odd[0] >> 24, 0u);
    EXPECT_LT(odd[0] >> 24, 0xFFu);
    EXPECT_EQ(odd[1], kRed);
    EXPECT_EQ(odd[2], kRed);
    EXPECT_GT(odd[3] >> 24, 0u);
    EXPECT_LT(odd[3] >> 24, 0xFFu);
    // The same size is a plain copy, whatever the type.
    EXPECT_EQ(Draw(pattern, {0, 0, 10, 10}, static_cast<ResizeType>(7)),
              Draw(pattern, {0, 0, 10, 10}, ResizeType::Tile));
}

// Pictures drawn 1:1 where clip and origin lie on whole pixels are blended into the pixels
// without Cairo: each case must leave the pixels Cairo leaves for the same picture, clip and
// origin, with the clip still to be put on the context and with it there already.
TEST_F(GDIRendererCaches, BitmapsLeaveThePixelsCairoLeaves) {
    constexpr int32_t kWidth = 80;
    constexpr int32_t kHeight = 40;
    // Opaque and transparent rows (runs of either), then opaque, translucent and transparent
    // pixels mixed; straight alpha, as skins store them.
    RCPtr<LBitmap> skin = LBitmap::CreateFilledBitmap({13, 9}, Color::FromARGB(kClear));
    // Every alpha from 0 to 255, one per pixel.
    RCPtr<LBitmap> ramp = LBitmap::CreateFilledBitmap({64, 4}, Color::FromARGB(kClear));
    {
        RCPtr<LBitmapData> data = skin->LockData();
        const uint32_t alphas[] = {0xFF, 0x00, 0x80, 0x01, 0xFE, 0x40, 0xFF, 0xC3, 0x00, 0x7F, 0xFF};
        for (uint32_t y = 0; y < 9; ++y) {
            for (uint32_t x = 0; x < 13; ++x) {
                // Row 0 is opaque and row 1 transparent; other rows take alphas from the table by
                // (x + 3y) % 11, so (2, 4) takes entry 3.
                const uint32_t alpha = y == 0 ? 0xFF : y == 1 ? 0x00 : alphas[(x + 3 * y) % 11];
                *data->GetPixelPointer(x, y) =
                    (alpha << 24) | (x * 19 << 16) | ((255 - y * 23) << 8) | (x * y * 7);
            }
        }
        RCPtr<LBitmapData> ramps = ramp->LockData();
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 64; ++x) {
                *ramps->GetPixelPointer(x, y) =
                    ((y * 64 + x) << 24) | (x * 4 << 16) | ((255 - x * 4) << 8) | (y * 85);
            }
        }
    }
    // Premultiplied pixels of every alpha and many channel values.
    std::vector<uint32_t> background(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The alphas wrap through every value; Premultiply makes each background pixel a valid
            // premultiplied one, as the surface stores.
            const uint32_t alpha = (x * 7 + y * 13) % 256;
            background[y * kWidth + x] = LGDIRenderer::Premultiply((alpha << 24) | ((x * 3 & 0xFF) << 16) |
                                                                   ((y * 5 & 0xFF) << 8) | (x * y & 0xFF));
        }
    }
    struct Case {
        const char* what;
        RectT<double> clip;  // in target coordinates; kNoClip for none
        PointT<double> origin;
        // The cases refer to skin and ramp, which outlive the array.
        const RCPtr<LBitmap>& bitmap;
        RectT<int32_t> destination;
        ResizeType resize;
    };
    const Case cases[] = {
        {"no clip", RenderState::kNoClip, {0, 0}, skin, {5, 3, 13, 9}, ResizeType::Stretch},
        {"every alpha", RenderState::kNoClip, {0, 0}, ramp, {7, 20, 64, 4}, ResizeType::Stretch},
        {"clip cutting the picture", {10, 6, 9, 5}, {4, 2}, skin, {3, 1, 13, 9}, ResizeType::Stretch},
        {"past the top left", {-20, -20, 60, 60}, {-3, 0}, skin, {-4, -5, 13, 9}, ResizeType::Stretch},
        {"past the bottom right", RenderState::kNoClip, {70, 30}, skin, {3, 5, 13, 9}, ResizeType::Stretch},
        {"outside the surface", RenderState::kNoClip, {0, 0}, skin, {90, 10, 13, 9}, ResizeType::Stretch},
        {"outside the clip", {50, 30, 5, 5}, {0, 0}, skin, {0, 0, 13, 9}, ResizeType::Stretch},
        {"origin between pixels",
         RenderState::kNoClip,
         {2.5, 1.25},
         skin,
         {3, 3, 13, 9},
         ResizeType::Stretch},
        {"clip between pixels", {2.5, 3.5, 10.25, 8}, {0, 0}, skin, {0, 0, 13, 9}, ResizeType::Stretch},
        {"stretched", {1, 1, 38, 28}, {1, 1}, skin, {2, 2, 30, 17}, ResizeType::Stretch},
        {"tiled", RenderState::kNoClip, {0, 0}, skin, {1, 0, 41, 31}, ResizeType::Tile},
    };
    for (const Case& c : cases) {
        // Each case runs twice: with the clip only in the renderer's state, and after a Cairo fill
        // has put the clip onto the context.
        for (const bool clipOnContext : {false, true}) {
            auto target = MakeTarget(kWidth, kHeight, true);
            Frame(target, {{0, 0, kWidth, kHeight}}, [&] {
                cairo_surface_t* surface = target->GetDrawingSurface()->GetBitmap();
                // Cairo must be flushed before its memory is written directly and told it is dirty
                // afterwards, or it may use stale pixels.
                cairo_surface_flush(surface);
                for (int32_t y = 0; y < kHeight; ++y) {
                    std::copy_n(&background[y * kWidth], kWidth,
                                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                                            y * cairo_image_surface_get_stride(surface)));
                }
                cairo_surface_mark_dirty(surface);
                renderer->SetClipRect(c.clip);
                renderer->Translate(c.origin);
                if (clipOnContext) {
                    // A clear fill goes through Cairo and sets up the clip on the context without
                    // changing a pixel.
                    renderer->FillRect({0, 0, 1, 1}, Color::FromARGB(kClear), true);  // Cairo, nothing drawn
                }
                renderer->DrawBitmap(c.bitmap, c.destination, c.resize);
                renderer->Translate({-c.origin.x, -c.origin.y});
            });
            // The reference uses the very picture the renderer prepared, so only the blending is
            // compared, not the scaling.
            cairo_surface_t* picture =
                (*renderer->GetBitmapCache().GetEntry(
                     LGDIRenderer::BitmapKey{c.bitmap, c.destination.width, c.destination.height}, false))
                    ->GetPicture();
            cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
            unsigned char* data = cairo_image_surface_get_data(expected);
            const int stride = cairo_image_surface_get_stride(expected);
            for (int32_t y = 0; y < kHeight; ++y) {
                std::copy_n(&background[y * kWidth], kWidth, reinterpret_cast<uint32_t*>(data + y * stride));
            }
            cairo_surface_mark_dirty(expected);
            cairo_t* cr = cairo_create(expected);
            // No antialiasing and nearest filtering make Cairo cover and sample whole pixels, and
            // the renderer's pixels are held to that.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            // kNoClip is compared with ==, so the test negates it rather than using !=.
            if (!(c.clip == RenderState::kNoClip)) {
                cairo_rectangle(cr, c.clip.x, c.clip.y, c.clip.width, c.clip.height);
                cairo_clip(cr);
            }
            cairo_translate(cr, c.origin.x, c.origin.y);
            cairo_set_source_surface(cr, picture, c.destination.x, c.destination.y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, c.destination.x, c.destination.y, c.destination.width, c.destination.height);
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_flush(expected);
            // Counts differing pixels over the whole surface, so any pixel touched outside the
            // destination also fails.
            int32_t differing = 0;
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    const uint32_t want = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
                    differing += Pixel(target, x, y) != want ? 1 : 0;
                }
            }
            cairo_surface_destroy(expected);
            EXPECT_EQ(differing, 0) << c.what << (clipOnContext ? ", clip on the context" : "");
        }
    }
}

TEST_F(GDIRendererCaches, BitmapErrors) {
    RCPtr<LBitmap> bitmap = Pattern(4, 4);
    try {
        // Drawing outside a frame throws a runtime_error whose message starts with the function
        // name.
        renderer->DrawBitmap(bitmap, {0, 0, 4, 4}, ResizeType::Stretch);
        FAIL() << "drawn without a frame";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Runtime Error : QV::LGDIRenderer::DrawBitmap : ", 0), 0u)
            << e.what();
    }
    auto target = MakeTarget(10, 10, true);
    renderer->RenderStart(target);
    try {
        // A size change with an unknown type reaches the type check and throws invalid_argument.
        renderer->DrawBitmap(bitmap, {0, 0, 5, 4}, static_cast<ResizeType>(3));
        ADD_FAILURE() << "unknown resize type drawn";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid Argument : Invalid ResizeType passed to DrawBitmap. : "
                                              "QV::LGDIRenderer::DrawBitmap : ",
                                              0),
                  0u)
            << e.what();
    }
    // A null bitmap returns E_INVALIDARG instead of throwing.
    EXPECT_EQ(renderer->DrawBitmap(nullptr, {0, 0, 4, 4}, ResizeType::Stretch), E_INVALIDARG);
    // A zero-width destination draws nothing and still succeeds.
    EXPECT_EQ(renderer->DrawBitmap(bitmap, {0, 0, 0, 4}, ResizeType::Stretch), S_OK);
    // The frame was left open by the throw, so it is finished here.
    renderer->RenderFinish(target);
}

TEST_F(GDIRendererCaches, PolylinesDrawTheirShapesAndKeepThemOnlyWhenAsked) {
    auto target = MakeTarget(40, 40, true);
    PolylineT<float> line;
    // Points are taken in pairs, (1, 1) to (5, 1) and (1, 3) to (5, 3); the fifth point has no
    // partner.
    line.points = {{1, 1}, {5, 1}, {1, 3}, {5, 3}, {1, 20}};  // two segments; the odd point is ignored
    Frame(target, {{0, 0, 40, 40}}, [&] {
        renderer->DrawLineSegments(line, Color::FromARGB(kRed), {0, 0}, {1, 1}, false);
    });
    EXPECT_EQ(Pixel(target, 3, 1), kRed);
    EXPECT_EQ(Pixel(target, 3, 3), kRed);
    // Nothing is drawn between the two segments.
    EXPECT_EQ(Pixel(target, 3, 2), kClear);
    // A segment to (1, 20) would have covered (1, 10).
    EXPECT_EQ(Pixel(target, 1, 10), kClear);
    // The last draw argument was false, so no shape stays in the cache.
    EXPECT_FALSE(*renderer->GetPathCache().GetEntry(line, false));  // not kept

    // Kept, then rebuilt when its owner says it changed; another operation on the same
    // polyline builds its own shape.
    PolylineT<float> square;
    square.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Frame(target, {{0, 0, 40, 40}}, [&] {
        // With offset (10, 10) and scale 1 the square covers 10 to 14.
        renderer->FillPolygon(square, Color::FromARGB(kBlue), {10, 10}, {1, 1}, true);
    });
    EXPECT_EQ(Pixel(target, 12, 12), kBlue);
    // With the last argument true, the shape stays in the cache.
    EXPECT_TRUE(*renderer->GetPathCache().GetEntry(square, false));
    square.points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // The changed flag makes the cache rebuild the shape from the new points.
    square.changed = true;
    Frame(target, {{0, 0, 40, 40}}, [&] {
        // Trace: side 2 × scale 3 is 6, so the fill covers 20 to 26, exclusive; (25, 25) is green
        // and (26, 26) is not.
        renderer->FillPolygon(square, Color::FromARGB(kGreen), {20, 20}, {3, 3}, true);  // 6 x 6 at (20, 20)
        // The open line runs along the top, down the right at x 32 and along the bottom, with
        // nothing from (0, 2) back to (0, 0).
        renderer->DrawPolyline(square, Color::FromARGB(kRed), {30, 0}, {1, 1}, true);    // open: no left side
    });
    EXPECT_EQ(Pixel(target, 25, 25), kGreen);
    EXPECT_EQ(Pixel(target, 26, 26), kClear);
    EXPECT_EQ(Pixel(target, 31, 0), kRed);
    EXPECT_EQ(Pixel(target, 32, 1), kRed);
    EXPECT_EQ(Pixel(target, 30, 1), kClear);
    EXPECT_EQ(Pixel(target, 31, 1), kClear);
    // The renderer clears the flag once it has rebuilt the shape.
    EXPECT_FALSE(square.changed);
    Frame(target, {{0, 0, 40, 40}}, [&] {
        renderer->DrawPolygon(square, Color::FromARGB(kRed), {30, 10}, {1, 1}, true);  // closed
    });
    // The polygon closes the shape, so the left side at x 30 is drawn.
    EXPECT_EQ(Pixel(target, 30, 11), kRed);
}

}  // namespace
}  // namespace QV
