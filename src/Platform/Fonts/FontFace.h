#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct FT_FaceRec_* FT_Face;

// Faces for the framework's fonts: fontconfig finds the family, FreeType reads the face's
// tables and advances, Cairo draws the glyphs. A family counts as found only when fontconfig's
// match carries the asked name (ASCII case-insensitive); otherwise the generic "sans-serif" is
// used, so measuring and drawing always agree on the face. Drawing options are fixed (grey
// antialiasing, slight hinting, hint metrics off), so glyphs advance by the face's own design
// advances and measuring needs no Cairo at all. Text on image pixels can also be drawn from
// glyph masks Cairo rendered once, without Cairo's work for every call. User-interface thread
// only: nothing is locked.
namespace Platform {

// The framework's style bits.
inline constexpr int32_t kFontStyleBold = 1;
inline constexpr int32_t kFontStyleItalic = 2;
inline constexpr int32_t kFontStyleUnderline = 4;
inline constexpr int32_t kFontStyleStrikeout = 8;

// A face's design metrics in font units, y upward.
struct FontDesignMetrics {
    int32_t unitsPerEm = 0;   // the em height
    int32_t cellAscent = 0;   // OS/2 win ascent
    int32_t cellDescent = 0;  // OS/2 win descent
    // The cell plus the external leading: the part of the horizontal header's line gap that
    // the cell does not already cover.
    int32_t lineSpacing = 0;
    int32_t underlinePosition = 0;  // top of the underline; negative below the baseline
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;  // top of the strike-out line, above the baseline
    int32_t strikeoutThickness = 0;
};

class FontFace {
public:
    // The face for a family (UTF-8) and the framework's style bits (bold and italic choose the
    // face; a family without that style gets it synthesised). Null when no face can be made at
    // all (no fonts, or a file FreeType cannot read). Faces are kept for the process, one per
    // family, style and fontconfig configuration.
    static std::shared_ptr<FontFace> Resolve(std::string_view family, int32_t style);

    // Changes whenever another fontconfig configuration becomes current, so that faces
    // remembered elsewhere are resolved again.
    static uintptr_t GetConfigurationStamp();
    // Loads fontconfig's configuration and font list, which the first Resolve or stamp would
    // otherwise load. Any thread may call it (fontconfig makes its current configuration once,
    // atomically); it touches none of this class's caches.
    static void PrepareConfiguration();

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    const FontDesignMetrics& GetDesignMetrics() const { return mMetrics; }
    // The family name fontconfig gave the face.
    const std::string& GetFamilyName() const { return mFamilyName; }
    const std::string& GetFilePath() const { return mFilePath; }

    // The pen's advance after the text (UTF-16 units; unpaired surrogates count as U+FFFD) at
    // pixelsPerEm, in pixels: the sum of the glyphs' design advances, scaled.
    double MeasureAdvance(std::u16string_view text, double pixelsPerEm);

    // Draws the text with the pen starting at (x, baselineY) in the context's current source,
    // glyph positions exactly as MeasureAdvance counts them; underline and strike-out of the
    // style bits are drawn as lines of the face's own position and thickness.
    void Draw(cairo_t* context, std::u16string_view text, double pixelsPerEm, double x, double baselineY,
              int32_t style);

    // Premultiplied ARGB32 pixels to draw in without Cairo (`width` x `height`), the rectangle
    // of them drawing may touch (inside the pixels), and where the drawing's own (0, 0) lies in
    // them (whole pixels).
    struct PixelTarget {
        uint8_t* data = nullptr;
        int32_t stride = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        int32_t originX = 0;
        int32_t originY = 0;
    };
    // A rectangle of pixels, right and bottom excluded; empty when left >= right or top >= bottom.
    struct PixelBox {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    // What Draw gives with Cairo on an image surface of those pixels, its matrix the origin's
    // translation, its clip the rectangle, its source the straight colour 0xAARRGGBB and the
    // operator OVER: the same pixels, written straight from glyph masks Cairo rendered once.
    // False, with nothing written, where that could differ (decorations, faces whose glyphs
    // are not plain coverage masks, sizes or positions out of range); `written` is the
    // rectangle the pixels changed in.
    bool DrawInPixels(const PixelTarget& target, std::u16string_view text, double pixelsPerEm, double x,
                      double baselineY, int32_t style, uint32_t argb, PixelBox& written);

private:
    FontFace() = default;
    static std::shared_ptr<FontFace> Load(const std::string& file, int index, std::string family,
                                          int32_t style);
    static constexpr uint32_t kUnknownGlyph = 0xFFFFFFFF;
    static constexpr char32_t kDirectGlyphs = 0x250;
    struct Glyph {
        uint32_t index = kUnknownGlyph;
        int32_t advance = 0;  // design units
    };
    // A glyph's coverage as Cairo composites it at a whole-pixel position: `width` x `height`
    // bytes at `offset` in its size's coverage, the first at (left, top) from the glyph's
    // rounded position. Not `plain` when the glyph has colour or its coverage could not be had
    // whole. The ink box Cairo measures the glyph by (which the coverage may reach past) is
    // kept as Cairo holds it, in 1/256 pixel from the rounded position.
    struct GlyphMask {
        bool made = false;
        bool plain = false;
        int32_t left = 0;
        int32_t top = 0;
        int32_t width = 0;
        int32_t height = 0;
        size_t offset = 0;
        int32_t inkLeft = 0;
        int32_t inkTop = 0;
        int32_t inkRight = 0;
        int32_t inkBottom = 0;
    };
    // One size of the face: Cairo's scaled font, the masks of the glyphs by glyph index (made
    // when a glyph is first drawn) and their coverage, one after another in the order they
    // were made, as the glyphs of a label usually are.
    struct Size {
        cairo_scaled_font_t* font = nullptr;
        std::vector<GlyphMask> masks;
        std::vector<uint8_t> coverage;
    };
    const Glyph& GlyphOf(char32_t character);
    int32_t DesignAdvance(uint32_t glyph);
    Size& SizeOf(double pixelsPerEm);
    cairo_scaled_font_t* ScaledFont(double pixelsPerEm) { return SizeOf(pixelsPerEm).font; }
    static GlyphMask RenderMask(cairo_scaled_font_t* font, uint32_t glyph, std::vector<uint8_t>& coverage);

    std::string mFamilyName;
    std::string mFilePath;
    FT_Face mFace = nullptr;
    cairo_font_face_t* mCairoFace = nullptr;
    FontDesignMetrics mMetrics;
    // Every character asked for so far: Latin ones in a table, the rest in a map.
    std::vector<Glyph> mDirectGlyphs = std::vector<Glyph>(kDirectGlyphs);
    std::unordered_map<char32_t, Glyph> mGlyphs;
    std::unordered_map<double, Size> mSizes;
    // The size asked for last, found again without hashing.
    Size* mLastSize = nullptr;
    double mLastPixelsPerEm = 0.0;
    // Glyphs Cairo draws from plain coverage masks: outlines without colour layers.
    bool mCoverageGlyphs = false;
    // The glyphs of the text being drawn in pixels, and their coverage summed: kept between
    // calls so drawing allocates nothing once they have grown.
    struct Placed {
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
        size_t offset;
    };
    std::vector<Placed> mPlaced;
    std::vector<uint8_t> mCoverage;
};

}  // namespace Platform
