/*
 * Tests the GDI renderer's text path in two ways. Font metrics and measured widths are checked
 * against formulas worked out from the bundled font's OS/2 and hhea tables, which FreeType reads
 * straight from the file. Drawn text is checked by its ink box and, pixel for pixel, against the
 * same text drawn with Cairo by the resolved font face. GdiTextReadTables supplies the design-unit
 * inputs for the formulas. FixedEdgeRenderer replaces the measured right edge, so the DPI scaling
 * and padding of MeasureText can be checked without real glyphs. All tests use the fixture's
 * renderer, Frame, MakeTarget, Pixel and Ink helpers.
 */
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <string_view>

#include "Platform/Fonts/FontFace.h"
#include "RIZozivirod/Renderer/Gdi/GDIRendererTestSupport.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"

namespace QV {
namespace {

// The bundled font's tables as the metric formulas use them, read straight from the file.
struct GdiTextFontTables {
    // All values are in font design units, not pixels.
    float unitsPerEm = 0, winAscent = 0, winDescent = 0, lineSpacing = 0;
    float advance = 0;  // design advance of the text asked for
};

GdiTextFontTables GdiTextReadTables(const std::string& path, const char16_t* text) {
    GdiTextFontTables t;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face at index 0 of the file is read, so the metrics are those of the first face in it.
    FT_Init_FreeType(&library);
    FT_New_Face(library, path.c_str(), 0, &face);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    t.unitsPerEm = face->units_per_EM;
    t.winAscent = os2->usWinAscent;
    t.winDescent = os2->usWinDescent;
    const float cell = t.winAscent + t.winDescent;
    // The hhea Descender is negative, so Ascender - Descender is the hhea span. The line gap
    // counts only as far as the Windows cell doesn't already exceed that span. Example: cell 2400,
    // span 2400, gap 100 gives 2500; cell 2600 with the same span and gap gives max(0, -100),
    // which is 0, so the spacing is 2600.
    t.lineSpacing = cell + std::max(0.0f, hhea->Line_Gap - (cell - (hhea->Ascender - hhea->Descender)));
    for (const char16_t* c = text; *c != 0; ++c) {
        // FT_LOAD_NO_SCALE keeps the advances in design units. An empty text leaves advance at 0.
        FT_Load_Char(face, *c, FT_LOAD_NO_SCALE);
        t.advance += static_cast<float>(face->glyph->advance.x);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return t;
}

// std::round rounds halves away from zero, so -2.5 becomes -3.
int32_t Round(float value) {
    return static_cast<int32_t>(std::round(value));
}

using GDIRendererText = GDIRendererTest;

TEST_F(GDIRendererText, MetricsFollowTheFormulasFromTheFontsTables) {
    struct Case {
        const char16_t* face;
        float size;
        int32_t style;
        std::string file;
    };
    const Case cases[] = {
        {u"DejaVu Sans", 9.0f, 0, TestSupport::TestFontPath()},
        {u"DejaVu Sans", 13.5f, LFont::kUnderline, TestSupport::TestFontPath()},
        {u"DejaVu Sans", 10.0f, LFont::kBold, TestSupport::TestBoldFontPath()},
        // Not installed: measured with the face drawing falls back to.
        {u"Tahoma", 8.0f, 0, TestSupport::TestFontPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Only the metrics are needed here, so no text is measured.
        const GdiTextFontTables t = GdiTextReadTables(c.file, u"");
        int32_t height = -1, ascent = -1, descent = -1;
        ASSERT_EQ(renderer->GetFontMetrics(LFont::GetFont(c.face, c.size, c.style), height, ascent, descent),
                  S_OK);
        // Design units become pixels as units * points / unitsPerEm * 96 / 72. Adding 0.499 before
        // rounding turns almost any fraction upward: 12.2 gives 13, while an exact 12.0 stays 12.
        EXPECT_EQ(height, Round(t.lineSpacing * c.size / t.unitsPerEm * 96.0f / 72.0f + 0.499f));
        // The ascent comes out negative (above the baseline), so 0.499 is subtracted to round away
        // from zero in the same way.
        EXPECT_EQ(ascent, Round(t.winAscent * c.size * -96.0f / (t.unitsPerEm * 72.0f) - 0.499f));
        EXPECT_EQ(descent, Round(t.winDescent * c.size * 96.0f / (t.unitsPerEm * 72.0f) + 0.499f));
        EXPECT_LT(ascent, 0);
    }
}

TEST_F(GDIRendererText, WithoutAnyFaceMetricsFailAndTheFontStaysUnmeasured) {
    services->measuringRenderer = renderer;
    RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 21.0f, 0);
    {
        // Inside this block no face can be made. A failed measurement must zero all three outputs
        // and leave the font with height 0.
        TestSupport::ScopedNoFonts noFonts;
        int32_t height = -1, ascent = -1, descent = -1;
        EXPECT_EQ(renderer->GetFontMetrics(font, height, ascent, descent), E_FAIL);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(ascent, 0);
        EXPECT_EQ(descent, 0);
        EXPECT_EQ(font->GetHeight(), 0);
        EXPECT_EQ(renderer->MeasureText(u"abc", font), (RectT<float>{0, 0, 0, 0}));
    }
    // The earlier failure was not kept: the font measures once faces are available again.
    EXPECT_GT(font->GetHeight(), 0);  // measured once a face can be made
    int32_t height = -1, ascent = -1, descent = -1;
    EXPECT_EQ(renderer->GetFontMetrics(nullptr, height, ascent, descent), E_FAIL);
    // A zero point size fails just as a null font does.
    EXPECT_EQ(renderer->GetFontMetrics(LFont::GetFont(u"DejaVu Sans", 0.0f, 0), height, ascent, descent),
              E_FAIL);
}

TEST_F(GDIRendererText, MeasureTextFollowsTheFormula) {
    RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 9.0f, 0);
    int32_t height = 0, ascent = 0, descent = 0;
    renderer->GetFontMetrics(font, height, ascent, descent);
    for (const char16_t* text : {u"Preset 12", u"W", u"  ", u"Wave, AV!"}) {
        const GdiTextFontTables t = GdiTextReadTables(TestSupport::TestFontPath(), text);
        // This is the right edge in pixels: the summed design advance scaled to 9 points at 96
        // dpi.
        const float right = t.advance * 9.0f * 96.0f / 72.0f / t.unitsPerEm;
        const RectT<float> measured = renderer->MeasureText(text, font);
        // trunc(right + 0.9999) rounds the edge up for positive values, and 3 pixels are added.
        // Example: an edge of 40.2 gives a width of 41 + 3 = 44. The box's y is the ascent and its
        // height is the line height.
        EXPECT_EQ(measured, (RectT<float>{0.0f, static_cast<float>(ascent),
                                          std::trunc(right + 0.9999f) + 3.0f, static_cast<float>(height)}));
    }
    // An empty text or a null font measures as an empty rectangle, with no padding.
    EXPECT_EQ(renderer->MeasureText(u"", font), (RectT<float>{0, 0, 0, 0}));
    EXPECT_EQ(renderer->MeasureText(u"x", nullptr), (RectT<float>{0, 0, 0, 0}));
}

// A renderer whose text always ends at a given right edge on the measuring surface.
class FixedEdgeRenderer : public LGDIRenderer {
public:
    float edge = 50.0f;

protected:
    // The same edge is returned whatever the text and font.
    float MeasureRightEdge(const WString&, const LFont&) override { return edge; }
};

TEST_F(GDIRendererText, MeasuredWidthsAreGivenAt96Dpi) {
    struct Case {
        int32_t dpi;
        float edge;
        float width;
    };
    // The edge is scaled from the screen's DPI to 96, rounded up, then padded by 3. At 120 dpi, 50
    // * 96 / 120 = 40, which gives 43. At 96 dpi, 0.2 rounds up to 1, which gives 4. A zero edge
    // gives width 0, not 3.
    const Case cases[] = {{120, 50.0f, 43.0f}, {96, 50.0f, 53.0f}, {96, 0.2f, 4.0f}, {144, 0.0f, 0.0f}};
    RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 9.0f, 0);
    for (const Case& c : cases) {
        services->screenDpi = c.dpi;
        RCPtr<FixedEdgeRenderer> stub(new FixedEdgeRenderer());
        stub->edge = c.edge;
        EXPECT_EQ(stub->MeasureText(u"label", font).width, c.width) << c.dpi << " dpi, edge " << c.edge;
    }
    // A real text measures the same at any screen resolution, give or take the rounding.
    services->screenDpi = 120;
    RCPtr<LGDIRenderer> at120(new LGDIRenderer());
    // Each resolution rounds its own scaled edge up, so the two widths can differ by one pixel.
    EXPECT_NEAR(at120->MeasureText(u"Preset name", font).width,
                renderer->MeasureText(u"Preset name", font).width, 1.0f);
}

TEST_F(GDIRendererText, DrawnInkLiesInTheMeasuredBoxAndInsideTheClip) {
    auto target = MakeTarget(200, 60, true);
    // The styles checked are plain, bold, italic, and underline with strikeout together, so the
    // decoration lines also have to stay inside the box.
    for (int32_t style : {0, LFont::kBold, LFont::kItalic, LFont::kUnderline | LFont::kStrikeout}) {
        SCOPED_TRACE(style);
        RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 12.0f, style);
        const WString text = u"Bright jQ|";
        const RectT<float> box = renderer->MeasureText(text, font);
        const PointT<int32_t> position{20, 15};
        Frame(target, {{0, 0, 200, 60}},
              [&] { renderer->DrawText(text, font, position, Color::FromARGB(kBlue)); });
        // Hinting may leave a barely visible antialiasing fringe a pixel past the cell.
        const TestSupport::InkBox ink = Ink(target, 0, 0x20);
        ASSERT_FALSE(ink.empty);
        // The line's box starts one pixel above the position.
        EXPECT_GE(ink.left, position.x);
        // The ink must end within the measured width, padding included.
        EXPECT_LE(ink.right, position.x + box.width);
        EXPECT_GE(ink.top, position.y - 1);
        EXPECT_LE(ink.bottom, position.y - 1 + box.height);
        // The ink must span more than half the box, so an empty or tiny drawing cannot pass the
        // bounds checks.
        EXPECT_GT(ink.right - ink.left, box.width / 2);
    }
    // Clipped: not a pixel outside the clip.
    RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 12.0f, 0);
    Frame(target, {{0, 0, 200, 60}}, [&] {
        renderer->PushState();
        // The clip covers x 30 to 50 and y 10 to 20. The text starts at x -15, so its ink must be
        // cut at the clip's left edge.
        renderer->PushClip({30, 10, 20, 10}, {30, 10, 20, 10}, nullptr, true);
        renderer->DrawText(u"Clipped text", font, {-15, 2}, Color::FromARGB(kBlue));
        renderer->PopState();
    });
    const TestSupport::InkBox clipped = Ink(target);
    ASSERT_FALSE(clipped.empty);
    EXPECT_GE(clipped.left, 30);
    EXPECT_LE(clipped.right, 50);
    EXPECT_GE(clipped.top, 10);
    EXPECT_LE(clipped.bottom, 20);
}

TEST_F(GDIRendererText, TextLeavesThePixelsCairoLeaves) {
    constexpr int32_t kWidth = 90;
    constexpr int32_t kHeight = 30;
    struct Case {
        const char* what;
        RectT<double> clip;  // in target coordinates; kNoClip for none
        PointT<double> origin;
        PointT<int32_t> position;
        int32_t style;
        uint32_t colour;
    };
    const Case cases[] = {
        {"no clip", RenderState::kNoClip, {0, 0}, {3, 8}, 0, 0xFFE0E0E0},
        {"clip and origin on pixels", {10, 6, 30, 12}, {4, -2}, {2, 9}, LFont::kBold, 0xFF102030},
        {"translucent, past the edges", RenderState::kNoClip, {0, 0}, {-7, 20}, 0, 0x90FF8000},
        {"clip between pixels", {10.5, 6.25, 30.5, 12.5}, {0, 0}, {5, 8}, 0, 0xFF000000},
        {"origin between pixels", RenderState::kNoClip, {2.5, 0.5}, {3, 8}, LFont::kItalic, 0xFF000000},
        {"decorated", {0, 0, 60, 30}, {1, 1}, {3, 5}, LFont::kUnderline | LFont::kStrikeout, 0xFF204060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RCPtr<LFont> font = LFont::GetFont(u"DejaVu Sans", 10.0f, c.style);
        // The text ends in a non-ASCII character, e with an acute accent.
        const WString text = u"Gain -6 dB \u00e9";
        auto target = MakeTarget(kWidth, kHeight, true);
        cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        Frame(target, {{0, 0, kWidth, kHeight}}, [&] {
            // Each 6-pixel step draws three opaque columns and then three columns at alpha 0x60,
            // with colours that change with x. The text is therefore blended over both opaque and
            // translucent backgrounds.
            for (int32_t x = 0; x < kWidth; x += 6) {
                renderer->FillRect({x, 0, 3, kHeight}, Color::FromARGB(0xFF000000u | (x * 0x030507u)), true);
                renderer->FillRect({x + 3, 0, 3, kHeight}, Color::FromARGB(0x60000000u | (x * 0x070301u)),
                                   true);
            }
            // The picture under the text, for Cairo to draw the same text on.
            cairo_surface_t* drawn = target->GetDrawingSurface()->GetBitmap();
            // The flush puts any pending Cairo drawing into memory before the raw bytes are
            // copied. The copy goes row by row because the two surfaces' strides may differ.
            cairo_surface_flush(drawn);
            for (int32_t y = 0; y < kHeight; ++y) {
                std::memcpy(
                    cairo_image_surface_get_data(expected) + y * cairo_image_surface_get_stride(expected),
                    cairo_image_surface_get_data(drawn) + y * cairo_image_surface_get_stride(drawn),
                    kWidth * 4);
            }
            // The bytes were written behind Cairo's back, so the surface is marked dirty before
            // Cairo draws on it.
            cairo_surface_mark_dirty(expected);
            // Clip and origin are set only after the copy, so the reference picture starts without
            // them and without the text.
            renderer->SetClipRect(c.clip);
            renderer->Translate(c.origin);
            renderer->DrawText(text, font, c.position, Color::FromARGB(c.colour));
            renderer->Translate({-c.origin.x, -c.origin.y});
        });
        cairo_t* cr = cairo_create(expected);
        // With antialiasing off, clip edges that fall between pixels cut whole pixels instead of
        // blending partial coverage.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        if (!(c.clip == RenderState::kNoClip)) {
            cairo_rectangle(cr, c.clip.x, c.clip.y, c.clip.width, c.clip.height);
            cairo_clip(cr);
        }
        cairo_translate(cr, c.origin.x, c.origin.y);
        // The ARGB value is split into Cairo's 0 to 1 components. Example: 0x90FF8000 gives red
        // 1.0, green 0x80 / 255, blue 0, alpha 0x90 / 255.
        cairo_set_source_rgba(cr, ((c.colour >> 16) & 0xFF) / 255.0, ((c.colour >> 8) & 0xFF) / 255.0,
                              (c.colour & 0xFF) / 255.0, (c.colour >> 24) / 255.0);
        auto face = ResolveFontFace(*font);
        // 10 points at 96 dpi is 13.33 pixels per em.
        const double pixelsPerEm = 10.0 * 96 / 72;
        // The baseline lies one pixel above the position plus the cell ascent in pixels, rounded
        // up. Example: an ascent of 0.93 em * 13.33 = 12.4 rounds to 13, so the baseline is at y -
        // 1 + 13. The 1e-9 keeps an exact whole ascent from being pushed up by floating-point
        // error.
        const double baseline = c.position.y - 1 +
                                std::ceil(face->GetDesignMetrics().cellAscent * pixelsPerEm /
                                              face->GetDesignMetrics().unitsPerEm -
                                          1e-9);
        face->Draw(cr, std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength())),
                   pixelsPerEm, c.position.x, baseline, c.style);
        cairo_destroy(cr);
        cairo_surface_flush(expected);
        const unsigned char* data = cairo_image_surface_get_data(expected);
        const int stride = cairo_image_surface_get_stride(expected);
        int32_t differing = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                differing +=
                    Pixel(target, x, y) != reinterpret_cast<const uint32_t*>(data + y * stride)[x] ? 1 : 0;
            }
        }
        cairo_surface_destroy(expected);
        // Every pixel must match exactly; one differing pixel fails the case.
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace QV
