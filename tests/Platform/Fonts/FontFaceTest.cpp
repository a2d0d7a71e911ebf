/*
 * Checks FontFace against the bundled test fonts. It covers how family names and styles resolve,
 * and that design metrics and advances agree with the font's own tables as read through FreeType.
 * It also checks that drawing puts ink and decorations where the metrics say, and that the direct
 * pixel path reproduces Cairo's pixels exactly or declines. SetUp installs the test fonts before
 * each test, so Resolve has them to find. Every test that calls ReadTables owns the FreeType
 * library and face it opens, and releases both at its end with FT_Done_Face and FT_Done_FreeType.
 */
#include "Platform/Fonts/FontFace.h"

#include <cairo.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "UITestSupport/InkBounds.h"
#include "UITestSupport/TestFonts.h"

namespace Platform {
namespace {

// The bundled font's own tables, read straight from the file.
struct FontTables {
    // All values are in font units, copied from the head, OS/2 and hhea tables; hheaDescender is
    // signed, so hheaAscender - hheaDescender gives the hhea height when the descender is below
    // the baseline.
    int32_t unitsPerEm, winAscent, winDescent, hheaAscender, hheaDescender, lineGap;
    // Design advance of a character by loading its glyph unscaled.
    int32_t Advance(char32_t character) const {
        // FT_LOAD_NO_SCALE leaves advance.x in font units rather than 26.6 pixels, so sums can be
        // compared with unitsPerEm-based scaling.
        FT_Load_Char(face, character, FT_LOAD_NO_SCALE);
        return static_cast<int32_t>(face->glyph->advance.x);
    }
    // Opened by ReadTables and owned by the caller, which must release face then library.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Uses EXPECT rather than ASSERT because ASSERT cannot return from a function with a value; the
// table pointers belong to the face, so their fields are copied out while it is open.
FontTables ReadTables(const std::string& path) {
    FontTables tables{};
    EXPECT_EQ(FT_Init_FreeType(&tables.library), 0);
    EXPECT_EQ(FT_New_Face(tables.library, path.c_str(), 0, &tables.face), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(tables.face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(tables.face, FT_SFNT_HHEA));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(tables.face, FT_SFNT_HEAD));
    tables.unitsPerEm = head->Units_Per_EM;
    tables.winAscent = os2->usWinAscent;
    tables.winDescent = os2->usWinDescent;
    tables.hheaAscender = hhea->Ascender;
    tables.hheaDescender = hhea->Descender;
    tables.lineGap = hhea->Line_Gap;
    return tables;
}

class FontFaceTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::UseTestFonts(); }
};

// Name matching ignores case, unknown or empty names fall back to the DejaVu Sans files, bold
// picks the bold file, and underline or strikeout leave the file unchanged.
TEST_F(FontFaceTest, FamiliesResolveByNameOrFallBackToSansSerif) {
    struct Case {
        const char* family;
        int32_t style;
        std::string file;
    };
    const Case cases[] = {
        {"DejaVu Sans", 0, TestSupport::TestFontPath()},
        {"dEJAVU sANS", kFontStyleUnderline, TestSupport::TestFontPath()},
        {"DejaVu Sans", kFontStyleBold, TestSupport::TestBoldFontPath()},
        {"Tahoma", 0, TestSupport::TestFontPath()},
        {"Arial", kFontStyleBold | kFontStyleStrikeout, TestSupport::TestBoldFontPath()},
        {"", 0, TestSupport::TestFontPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto face = FontFace::Resolve(c.family, c.style);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->GetFilePath(), c.file);
        EXPECT_EQ(face->GetFamilyName(), "DejaVu Sans");
    }
    // One face per file and style, whatever name led to it; italic has a face of its own.
    EXPECT_EQ(FontFace::Resolve("Arial", 0), FontFace::Resolve("DejaVu Sans", 0));
    EXPECT_NE(FontFace::Resolve("DejaVu Sans", kFontStyleItalic), FontFace::Resolve("DejaVu Sans", 0));
}

TEST_F(FontFaceTest, NoFaceWithoutFonts) {
    // Hides every font for this scope, so even the generic sans-serif fallback has nothing to
    // resolve to.
    TestSupport::ScopedNoFonts noFonts;
    EXPECT_FALSE(FontFace::Resolve("DejaVu Sans", 0));
    EXPECT_FALSE(FontFace::Resolve("sans-serif", kFontStyleBold));
}

TEST_F(FontFaceTest, DesignMetricsAreTheFontsOwnTables) {
    // Each file is checked against the face resolved for its own style, so regular and bold
    // metrics are not mixed up.
    for (const auto& [path, style] : {std::pair{TestSupport::TestFontPath(), 0},
                                      std::pair{TestSupport::TestBoldFontPath(), kFontStyleBold}}) {
        SCOPED_TRACE(path);
        const FontTables tables = ReadTables(path);
        const FontDesignMetrics& m = FontFace::Resolve("DejaVu Sans", style)->GetDesignMetrics();
        EXPECT_EQ(m.unitsPerEm, tables.unitsPerEm);
        EXPECT_EQ(m.cellAscent, tables.winAscent);
        EXPECT_EQ(m.cellDescent, tables.winDescent);
        const int32_t cell = tables.winAscent + tables.winDescent;
        // The line gap only adds what the Windows cell does not already cover beyond the hhea
        // height: with winAscent 900, winDescent 300 (cell 1200), hhea 800/-200 (height 1000) and
        // lineGap 300, spacing is 1200 + max(0, 300 - 200) = 1300.
        EXPECT_EQ(m.lineSpacing,
                  cell + std::max(0, tables.lineGap - (cell - (tables.hheaAscender - tables.hheaDescender))));
        FT_Done_Face(tables.face);
        FT_Done_FreeType(tables.library);
    }
}

TEST_F(FontFaceTest, AdvanceIsTheSumOfDesignAdvancesScaled) {
    const FontTables tables = ReadTables(TestSupport::TestFontPath());
    auto face = FontFace::Resolve("DejaVu Sans", 0);
    const double ppem = 16;
    int32_t units = 0;
    // The text holds pairs such as AV, so exact equality with a plain sum shows that
    // MeasureAdvance applies no pair adjustment.
    for (char32_t c : std::u32string(U"Wave, AV!")) {
        units += tables.Advance(c);
    }
    // Scaling is units * ppem / unitsPerEm; for example, 1000 units at 16 ppem with 2048 units per
    // em gives 7.8125 pixels.
    EXPECT_DOUBLE_EQ(face->MeasureAdvance(u"Wave, AV!", ppem), units * ppem / tables.unitsPerEm);
    EXPECT_EQ(face->MeasureAdvance(u"", ppem), 0.0);
    // A surrogate pair is one character; a lone surrogate is the replacement character.
    EXPECT_DOUBLE_EQ(face->MeasureAdvance(u"\xD800", ppem), face->MeasureAdvance(u"\xFFFD", ppem));
    // The pair decodes to U+1F600 and must measure as that one glyph, not as two surrogates.
    EXPECT_DOUBLE_EQ(face->MeasureAdvance(u"\xD83D\xDE00", ppem),
                     tables.Advance(0x1F600) * ppem / tables.unitsPerEm);
    FT_Done_Face(tables.face);
    FT_Done_FreeType(tables.library);
}

TEST_F(FontFaceTest, DrawnInkAndDecorationsLieWhereTheMetricsSay) {
    auto face = FontFace::Resolve("DejaVu Sans", 0);
    const FontDesignMetrics& m = face->GetDesignMetrics();
    const double ppem = 20;
    const double scale = ppem / m.unitsPerEm;
    const double x = 10;
    const double baseline = 40;
    const double advance = face->MeasureAdvance(u"Hxg", ppem);
    // Each call draws on a fresh 100x60 image surface, which Cairo starts fully transparent, so
    // any ink found comes from this one Draw.
    auto inkOf = [&](int32_t style) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 60);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 1);
        face->Draw(cr, u"Hxg", ppem, x, baseline, style);
        cairo_destroy(cr);
        const TestSupport::InkBox ink = TestSupport::FindInk(surface);
        cairo_surface_destroy(surface);
        return ink;
    };
    const TestSupport::InkBox plain = inkOf(0);
    ASSERT_FALSE(plain.empty);
    EXPECT_GE(plain.left, x);
    // One pixel of slack on the right allows for antialiased coverage spilling past the fractional
    // end of the advance.
    EXPECT_LE(plain.right, x + advance + 1);
    // Ink must stay inside the cell given by the Windows ascent and descent scaled to 20 ppem.
    EXPECT_GE(plain.top, baseline - m.cellAscent * scale);
    EXPECT_LE(plain.bottom, baseline + m.cellDescent * scale);
    // "g" reaches below the baseline, "H" up to the cap height.
    EXPECT_GT(plain.bottom, baseline + 2);
    EXPECT_LT(plain.top, baseline - 10);

    // Decorations run the whole advance, at the face's own positions.
    const TestSupport::InkBox underlined = inkOf(kFontStyleUnderline);
    // Decorations start at the truncated pen position and end at the ceiling of the pen plus the
    // advance, e.g. x 10 and an advance of 31.4 give columns 10 up to 42.
    EXPECT_EQ(underlined.left, static_cast<int>(x));
    EXPECT_EQ(underlined.right, static_cast<int>(std::ceil(x + advance)));
    // Positions are in font units measured upward from the baseline, so a negative underline
    // position lands below it: -130 at 20/2048 scale gives round(41.27) = row 41.
    const int underlineRow = static_cast<int>(std::round(baseline - m.underlinePosition * scale));
    // The check leaves one pixel off each end, where partial coverage may not count as ink.
    EXPECT_TRUE(TestSupport::RowIsInked(underlined, underlineRow, static_cast<int>(x) + 1,
                                        static_cast<int>(x + advance) - 1));
    const TestSupport::InkBox struck = inkOf(kFontStyleStrikeout);
    const int strikeRow = static_cast<int>(std::round(baseline - m.strikeoutPosition * scale));
    EXPECT_TRUE(TestSupport::RowIsInked(struck, strikeRow, static_cast<int>(x) + 1,
                                        static_cast<int>(x + advance) - 1));
    // The bare glyphs do not fill the strikeout row, so the line found above comes from the style.
    EXPECT_FALSE(TestSupport::RowIsInked(plain, strikeRow, static_cast<int>(x) + 1,
                                         static_cast<int>(x + advance) - 1));
}

// A surface of varied pixels: opaque, translucent and clear, in a pattern no glyph lines up with.
cairo_surface_t* Backdrop(int32_t width, int32_t height) {
    // Alpha cycles opaque, random and clear in bands 7 pixels wide and 5 tall; colour channels are
    // scaled by alpha because ARGB32 data is premultiplied.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A fixed seed makes every call produce the same surface, which lets the pixel test compare
    // three separately built backdrops.
    uint32_t seed = 7;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // One step of a linear congruential generator; unsigned overflow wraps by the
            // language's rules.
            seed = seed * 1664525u + 1013904223u;
            const uint32_t alpha = (x / 7 + y / 5) % 3 == 0   ? 0xFF
                                   : (x / 7 + y / 5) % 3 == 1 ? (seed >> 24)
                                                              : 0;
            auto channel = [&](int shift) { return ((seed >> shift) & 0xFF) * alpha / 255; };
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                alpha << 24 | channel(0) << 16 | channel(8) << 8 | channel(16);
        }
    }
    // Tells Cairo the data was changed behind its back before anything draws on the surface.
    cairo_surface_mark_dirty(surface);
    return surface;
}

TEST_F(FontFaceTest, PixelsDrawnDirectlyAreCairosPixels) {
    constexpr int32_t kWidth = 150;
    constexpr int32_t kHeight = 44;
    struct Placement {
        const char* what;
        double x, baseline;
        int32_t originX, originY;
        int32_t left, top, right, bottom;  // the clip in pixels
        // Set when Cairo is allowed to take over; otherwise the direct path must accept the
        // drawing.
        bool cairoMayDraw = false;
    };
    const Placement placements[] = {
        {"whole pixels", 4, 30, 0, 0, 0, 0, kWidth, kHeight},
        {"pen between pixels", 3.25, 28, 0, 0, 0, 0, kWidth, kHeight},
        {"halves", 2.5, 27.5, 0, 0, 0, 0, kWidth, kHeight},
        {"halves below zero", -6.5, 26.5, 3, 1, 0, 0, kWidth, kHeight},
        {"just under halves", 2.4999999, 27.4999999, 0, 0, 0, 0, kWidth, kHeight},
        {"moved origin", 1.75, 22, 9, 4, 0, 0, kWidth, kHeight},
        {"clip through glyphs", 0.6, 30, 0, 0, 13, 19, 61, 27},
        {"past the left and bottom", -9.4, 40, 0, 0, 0, 0, kWidth, kHeight},
        {"past the top and right", 120.3, 6, 0, 0, 0, 0, kWidth, kHeight},
        {"clip outside the ink", 4, 30, 0, 0, 140, 0, kWidth, 3},
        // Hinting lifts the top of "r" at 12 pixels a row above the ink box Cairo measures.
        {"clip on the ink box's edge", 5, 20, 0, 0, 0, 13, kWidth, kHeight, true},
    };
    // Accented, wide and symbol-heavy texts alongside plain ones, drawn in three sizes and three
    // styles with each placement.
    const char16_t* texts[] = {u"Cutoff 64 Hz", u"Ré ïñ àç Ŵ", u"\u4E2D\u0378?", u"fiAVWA.jj//",
                               u"Parameter rrf Ry", u"rum"};
    const double sizes[] = {12.0, 9.0 * 96 / 72, 21.5};
    const int32_t styles[] = {0, kFontStyleBold, kFontStyleItalic};
    // Colours are straight 0xAARRGGBB, unpacked into Cairo's rgba at 228; the last two are almost
    // and fully transparent.
    const uint32_t colours[] = {0xFFE0E0E0, 0xFF000000, 0xFF2080FF, 0x80FF4020, 0x0F10F0C0, 0x00FFFFFF};
    int32_t compared = 0;
    for (const Placement& p : placements) {
        for (const char16_t* text : texts) {
            for (double size : sizes) {
                for (int32_t style : styles) {
                    auto face = FontFace::Resolve("DejaVu Sans", style);
                    // Every colour once in each placement, in a different pairing each time.
                    const uint32_t colour = colours[compared++ % std::size(colours)];
                    cairo_surface_t* expected = Backdrop(kWidth, kHeight);
                    cairo_t* cr = cairo_create(expected);
                    // Antialiasing is off here, and the direct path must then match Cairo's output
                    // bit for bit.
                    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                    cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
                    cairo_clip(cr);
                    cairo_translate(cr, p.originX, p.originY);
                    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                          (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
                    face->Draw(cr, text, size, p.x, p.baseline, style);
                    cairo_destroy(cr);
                    // Flushes pending Cairo drawing so the raw data read below is complete.
                    cairo_surface_flush(expected);

                    cairo_surface_t* drawn = Backdrop(kWidth, kHeight);
                    // Never drawn on; since Backdrop is deterministic it shows what drawn held
                    // before the direct write.
                    cairo_surface_t* before = Backdrop(kWidth, kHeight);
                    FontFace::PixelTarget target;
                    target.data = cairo_image_surface_get_data(drawn);
                    target.stride = cairo_image_surface_get_stride(drawn);
                    target.width = kWidth;
                    target.height = kHeight;
                    // The clip rectangle and origin mirror the cairo_rectangle clip and translate
                    // used for the expected surface.
                    target.left = p.left;
                    target.top = p.top;
                    target.right = p.right;
                    target.bottom = p.bottom;
                    target.originX = p.originX;
                    target.originY = p.originY;
                    FontFace::PixelBox written;
                    const bool direct =
                        face->DrawInPixels(target, text, size, p.x, p.baseline, style, colour, written);

                    int32_t differing = 0;
                    int32_t outsideWritten = 0;
                    for (int32_t y = 0; y < kHeight; ++y) {
                        for (int32_t x = 0; x < kWidth; ++x) {
                            auto at = [&](cairo_surface_t* s) {
                                return reinterpret_cast<const uint32_t*>(
                                    cairo_image_surface_get_data(s) +
                                    y * cairo_image_surface_get_stride(s))[x];
                            };
                            // Compared over the whole surface, so a stray pixel anywhere counts,
                            // not only inside the clip.
                            differing += at(drawn) != at(expected) ? 1 : 0;
                            const bool inside = x >= written.left && x < written.right && y >= written.top &&
                                                y < written.bottom;
                            outsideWritten += !inside && at(drawn) != at(before) ? 1 : 0;
                        }
                    }
                    SCOPED_TRACE(testing::Message() << p.what << ", size " << size << ", style " << style
                                                    << ", colour " << std::hex << colour);
                    // Coverage that Cairo would let out of the clip is Cairo's to draw, and then
                    // nothing is written.
                    EXPECT_TRUE(direct || p.cairoMayDraw);
                    // Pixel equality is only required when the direct path took the drawing; a
                    // declined call is covered by the check below.
                    if (direct) {
                        EXPECT_EQ(differing, 0);
                    }
                    // Holds whether or not the call drew: nothing outside the reported box may
                    // change.
                    EXPECT_EQ(outsideWritten, 0);
                    cairo_surface_destroy(expected);
                    cairo_surface_destroy(drawn);
                    cairo_surface_destroy(before);
                }
            }
        }
    }
}

TEST_F(FontFaceTest, DecorationsAndHugeSizesAreLeftToCairo) {
    auto face = FontFace::Resolve("DejaVu Sans", 0);
    // A sentinel fill; every declined call must leave it intact.
    std::vector<uint32_t> pixels(20 * 20, 0x12345678);
    FontFace::PixelTarget target;
    target.data = reinterpret_cast<uint8_t*>(pixels.data());
    // 20 pixels of 4 bytes each, with rows packed back to back.
    target.stride = 20 * 4;
    target.width = 20;
    target.height = 20;
    target.right = 20;
    target.bottom = 20;
    FontFace::PixelBox written;
    EXPECT_FALSE(face->DrawInPixels(target, u"Ab", 12, 1, 15, kFontStyleUnderline, 0xFF000000, written));
    EXPECT_FALSE(face->DrawInPixels(target, u"Ab", 12, 1, 15, kFontStyleStrikeout, 0xFF000000, written));
    // A 400-pixel size and a pen at 1e9 are declined just like decorations.
    EXPECT_FALSE(face->DrawInPixels(target, u"Ab", 400, 1, 15, 0, 0xFF000000, written));
    EXPECT_FALSE(face->DrawInPixels(target, u"Ab", 12, 1e9, 15, 0, 0xFF000000, written));
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x12345678; }));
}

}  // namespace
}  // namespace Platform
