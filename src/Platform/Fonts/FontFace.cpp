#include "Platform/Fonts/FontFace.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace Platform {
namespace {

// The FreeType library of every face, made on first use and kept for the process.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            made = nullptr;
        }
        return made;
    }();
    return library;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string AsciiLowerCopy(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// fontconfig's best match of the current configuration for a family and style, or null.
FcPattern* MatchFamily(const std::string& family, int32_t style) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        (style & kFontStyleBold) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT,
                        (style & kFontStyleItalic) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

bool HasFamily(FcPattern* match, std::string_view family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (EqualsIgnoringAsciiCase(reinterpret_cast<const char*>(name), family)) {
            return true;
        }
    }
    return false;
}

std::string FirstFamily(FcPattern* match) {
    FcChar8* name = nullptr;
    return FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
               ? reinterpret_cast<const char*>(name)
               : std::string();
}

// Calls each(code point) for the text; an unpaired surrogate is U+FFFD.
template <class Each>
void ForEachCodePoint(std::u16string_view text, Each&& each) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            each(unit);
        } else if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            each(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            each(0xFFFD);
        }
    }
}

const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

uintptr_t FontFace::GetConfigurationStamp() {
    return reinterpret_cast<uintptr_t>(FcConfigGetCurrent());
}

void FontFace::PrepareConfiguration() {
    FcConfigGetCurrent();
}

std::shared_ptr<FontFace> FontFace::Resolve(std::string_view family, int32_t style) {
    style &= kFontStyleBold | kFontStyleItalic;
    // Process-wide and never destroyed, so no face is let go under a late user.
    using ResolvedKey = std::tuple<FcConfig*, std::string, int32_t>;
    static auto& resolved = *new std::map<ResolvedKey, std::shared_ptr<FontFace>>();
    using LoadedKey = std::tuple<std::string, int, int32_t>;
    static auto& loaded = *new std::map<LoadedKey, std::shared_ptr<FontFace>>();

    FcConfig* config = FcConfigGetCurrent();
    ResolvedKey key{config, AsciiLowerCopy(family), style};
    if (auto found = resolved.find(key); found != resolved.end()) {
        return found->second;
    }

    FcPattern* match = MatchFamily(std::string(family), style);
    if (match == nullptr || !HasFamily(match, family)) {
        if (match != nullptr) {
            FcPatternDestroy(match);
        }
        match = MatchFamily("sans-serif", style);
    }
    std::shared_ptr<FontFace> face;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // A family without the asked style gets it synthesised from the face it has.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        int32_t synthesis = 0;
        if ((style & kFontStyleBold) != 0 && weight < FC_WEIGHT_DEMIBOLD) {
            synthesis |= kFontStyleBold;
        }
        if ((style & kFontStyleItalic) != 0 && slant == FC_SLANT_ROMAN) {
            synthesis |= kFontStyleItalic;
        }
        const std::string path = reinterpret_cast<const char*>(file);
        LoadedKey loadedKey{path, index, synthesis};
        if (auto found = loaded.find(loadedKey); found != loaded.end()) {
            face = found->second;
        } else {
            face = Load(path, index, FirstFamily(match), synthesis);
            if (face) {
                loaded.emplace(loadedKey, face);
            }
        }
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    resolved.emplace(std::move(key), face);
    return face;
}

std::shared_ptr<FontFace> FontFace::Load(const std::string& file, int index, std::string family,
                                         int32_t synthesis) {
    FT_Library library = Library();
    FT_Face ftFace = nullptr;
    if (library == nullptr || FT_New_Face(library, file.c_str(), index, &ftFace) != 0) {
        return nullptr;
    }
    // Every formula divides by the em height: a face without one cannot be used.
    if (ftFace->units_per_EM == 0) {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cairoFace, &kFaceKey, ftFace, &DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    unsigned int synthesize = 0;
    if ((synthesis & kFontStyleBold) != 0) {
        synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
    }
    if ((synthesis & kFontStyleItalic) != 0) {
        synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    }
    if (synthesize != 0) {
        cairo_ft_font_face_set_synthesize(cairoFace, synthesize);
    }

    std::shared_ptr<FontFace> face(new FontFace());
    face->mFamilyName = std::move(family);
    face->mFilePath = file;
    face->mFace = ftFace;
    face->mCairoFace = cairoFace;
    face->mCoverageGlyphs = FT_IS_SCALABLE(ftFace) && !FT_HAS_COLOR(ftFace);

    FontDesignMetrics& m = face->mMetrics;
    m.unitsPerEm = ftFace->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m.cellAscent = os2->usWinAscent;
        m.cellDescent = os2->usWinDescent;
    } else {
        m.cellAscent = ftFace->ascender;
        m.cellDescent = -ftFace->descender;
    }
    int32_t externalLeading = 0;
    if (hhea != nullptr) {
        externalLeading = std::max<int32_t>(
            0, hhea->Line_Gap - ((m.cellAscent + m.cellDescent) - (hhea->Ascender - hhea->Descender)));
    }
    m.lineSpacing = m.cellAscent + m.cellDescent + externalLeading;
    // FreeType gives the underline's centre; the framework draws from its top.
    m.underlineThickness = ftFace->underline_thickness > 0 ? ftFace->underline_thickness : m.unitsPerEm / 14;
    m.underlinePosition = ftFace->underline_thickness > 0
                              ? ftFace->underline_position + ftFace->underline_thickness / 2
                              : -m.unitsPerEm / 10;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m.strikeoutPosition = os2->yStrikeoutPosition;
        m.strikeoutThickness = os2->yStrikeoutSize;
    } else {
        m.strikeoutThickness = m.underlineThickness;
        m.strikeoutPosition = m.unitsPerEm * 3 / 10 + m.strikeoutThickness / 2;
    }
    return face;
}

FontFace::~FontFace() {
    for (auto& [ppem, size] : mSizes) {
        cairo_scaled_font_destroy(size.font);
    }
    // The FreeType face goes with the Cairo face's last reference.
    cairo_font_face_destroy(mCairoFace);
}

const FontFace::Glyph& FontFace::GlyphOf(char32_t character) {
    // The characters of most labels, looked up without hashing.
    if (character < kDirectGlyphs) {
        Glyph& glyph = mDirectGlyphs[character];
        if (glyph.index == kUnknownGlyph) {
            const uint32_t index = FT_Get_Char_Index(mFace, character);
            glyph = Glyph{index, DesignAdvance(index)};
        }
        return glyph;
    }
    auto found = mGlyphs.find(character);
    if (found == mGlyphs.end()) {
        const uint32_t index = FT_Get_Char_Index(mFace, character);
        found = mGlyphs.emplace(character, Glyph{index, DesignAdvance(index)}).first;
    }
    return found->second;
}

int32_t FontFace::DesignAdvance(uint32_t glyph) {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(mFace, glyph, FT_LOAD_NO_SCALE, &advance) != 0) {
        return 0;
    }
    return static_cast<int32_t>(advance);
}

double FontFace::MeasureAdvance(std::u16string_view text, double pixelsPerEm) {
    int64_t units = 0;
    ForEachCodePoint(text, [&](char32_t character) { units += GlyphOf(character).advance; });
    return static_cast<double>(units) * pixelsPerEm / mMetrics.unitsPerEm;
}

FontFace::Size& FontFace::SizeOf(double pixelsPerEm) {
    if (mLastSize != nullptr && mLastPixelsPerEm == pixelsPerEm) {
        return *mLastSize;
    }
    if (auto found = mSizes.find(pixelsPerEm); found != mSizes.end()) {
        mLastSize = &found->second;
        mLastPixelsPerEm = pixelsPerEm;
        return found->second;
    }
    // Sizes in use are few; a face that has seen many lets its older ones go.
    if (mSizes.size() >= 32) {
        for (auto& [ppem, size] : mSizes) {
            cairo_scaled_font_destroy(size.font);
        }
        mSizes.clear();
        mLastSize = nullptr;
    }
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, pixelsPerEm, pixelsPerEm);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(mCairoFace, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    Size& size = mSizes[pixelsPerEm];
    size.font = font;
    mLastSize = &size;
    mLastPixelsPerEm = pixelsPerEm;
    return size;
}

void FontFace::Draw(cairo_t* context, std::u16string_view text, double pixelsPerEm, double x,
                    double baselineY, int32_t style) {
    if (!(pixelsPerEm > 0)) {
        return;
    }
    const double scale = pixelsPerEm / mMetrics.unitsPerEm;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(text.size());
    int64_t pen = 0;
    ForEachCodePoint(text, [&](char32_t character) {
        const Glyph& glyph = GlyphOf(character);
        glyphs.push_back({glyph.index, x + static_cast<double>(pen) * scale, baselineY});
        pen += glyph.advance;
    });
    cairo_scaled_font_t* font = ScaledFont(pixelsPerEm);
    if (cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS && !glyphs.empty()) {
        cairo_set_scaled_font(context, font);
        cairo_show_glyphs(context, glyphs.data(), static_cast<int>(glyphs.size()));
    }
    // Cairo draws no decorations: they are filled rectangles on whole pixels.
    const double width = static_cast<double>(pen) * scale;
    auto line = [&](int32_t top, int32_t thickness) {
        const double height = std::max(1.0, std::round(thickness * scale));
        cairo_rectangle(context, x, std::round(baselineY - top * scale), width, height);
        cairo_fill(context);
    };
    if (width > 0 && (style & kFontStyleUnderline) != 0) {
        line(mMetrics.underlinePosition, mMetrics.underlineThickness);
    }
    if (width > 0 && (style & kFontStyleStrikeout) != 0) {
        line(mMetrics.strikeoutPosition, mMetrics.strikeoutThickness);
    }
}

namespace {

// pixman's product of the four 8-bit fractions of a pixel with one more, rounded: per channel
// (x * a + 128) * 257 / 65536, two channels at a time.
inline uint32_t MultiplyPixel(uint32_t pixel, uint32_t a) {
    uint32_t rb = (pixel & 0x00FF00FF) * a + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t ag = ((pixel >> 8) & 0x00FF00FF) * a + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return rb | ag;
}

// pixman's channel-wise sum of two pixels, saturating at 255.
inline uint32_t AddPixels(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0x00FF00FF) + (y & 0x00FF00FF);
    rb |= 0x01000100 - ((rb >> 8) & 0x00FF00FF);
    uint32_t ag = ((x >> 8) & 0x00FF00FF) + ((y >> 8) & 0x00FF00FF);
    ag |= 0x01000100 - ((ag >> 8) & 0x00FF00FF);
    return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
}

// A component of 1/255 steps as Cairo's solid source holds it: premultiplied in 16 bits from
// the doubles it was given, then the upper 8 bits.
inline uint32_t CairoComponent(double component, double alpha) {
    return static_cast<uint32_t>(static_cast<uint16_t>(component * alpha * 65535.0 + 0.5)) >> 8;
}

// The solid source pixel (premultiplied ARGB32) Cairo composites for a straight 0xAARRGGBB
// colour handed to it as components / 255.
uint32_t CairoSolidPixel(uint32_t argb) {
    const double alpha = (argb >> 24) / 255.0;
    return (CairoComponent(alpha, 1.0) << 24) | (CairoComponent(((argb >> 16) & 0xFF) / 255.0, alpha) << 16) |
           (CairoComponent(((argb >> 8) & 0xFF) / 255.0, alpha) << 8) |
           CairoComponent((argb & 0xFF) / 255.0, alpha);
}

// pixman's OVER of a solid source through coverage c onto a pixel: the source times c, then the
// pixel times what that leaves uncovered, added.
inline uint32_t CompositePixel(uint32_t pixel, uint32_t source, uint32_t c) {
    const uint32_t covered = MultiplyPixel(source, c);
    return AddPixels(MultiplyPixel(pixel, 255 - (covered >> 24)), covered);
}

// CompositePixel over `width` x `height` pixels (`pixelStride` pixels a row) through `coverage`
// (`coverageStride` bytes a row). Without coverage a pixel keeps its value exactly, so runs
// without any are skipped.
void CompositeCoverage(uint32_t* __restrict pixels, ptrdiff_t pixelStride, const uint8_t* __restrict coverage,
                       ptrdiff_t coverageStride, int32_t width, int32_t height, uint32_t source) {
#if defined(__SSE2__)
    // Four pixels at a time with the arithmetic of pixman's SSE2 code: per channel x * a + 128,
    // times 257 / 65536 (the same as adding the upper byte and dividing by 256), the sum
    // saturated by packing.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x0080);
    const __m128i scale = _mm_set1_epi16(0x0101);
    const __m128i full = _mm_set1_epi16(0x00FF);
    const __m128i source16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), zero);
    auto multiply = [&](__m128i x, __m128i a) {
        return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, a), half), scale);
    };
    // Two pixels, their channels in 16 bits, each pixel's coverage in its four channels.
    auto over = [&](__m128i pixel16, __m128i coverage16) {
        const __m128i covered = multiply(source16, coverage16);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(covered, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_add_epi16(multiply(pixel16, _mm_xor_si128(alpha, full)), covered);
    };
#endif
    for (int32_t y = 0; y < height; ++y, pixels += pixelStride, coverage += coverageStride) {
        int32_t x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= width; x += 4) {
            uint32_t four;
            std::memcpy(&four, coverage + x, 4);
            if (four == 0) {
                continue;
            }
            __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
            c = _mm_unpacklo_epi16(c, c);
            auto* at = reinterpret_cast<__m128i*>(pixels + x);
            const __m128i quad = _mm_loadu_si128(at);
            const __m128i low = over(_mm_unpacklo_epi8(quad, zero), _mm_unpacklo_epi32(c, c));
            const __m128i high = over(_mm_unpackhi_epi8(quad, zero), _mm_unpackhi_epi32(c, c));
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
#endif
        for (; x < width; ++x) {
            if (coverage[x] != 0) {
                pixels[x] = CompositePixel(pixels[x], source, coverage[x]);
            }
        }
    }
}

// A length in Cairo's 24.8 fixed point, rounded to the nearest (ties to even) as Cairo converts.
inline int32_t FixedFromDouble(double value) {
    return static_cast<int32_t>(std::nearbyint(value * 256.0));
}

// Glyph positions that Cairo's 16.16 and int arithmetic hold with room to spare.
constexpr double kPositionLimit = 4194304.0;  // 2^22
// Sizes whose masks are worth keeping; larger text goes through Cairo.
constexpr double kLargestMaskedSize = 256.0;

}  // namespace

FontFace::GlyphMask FontFace::RenderMask(cairo_scaled_font_t* font, uint32_t glyph,
                                         std::vector<uint8_t>& coverage) {
    GlyphMask mask;
    mask.made = true;
    cairo_glyph_t at{glyph, 0.0, 0.0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font, &at, 1, &ink);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        return mask;
    }
    // The ink box rounded out to whole pixels, in a picture with room around it: hinting and
    // slanting let coverage reach past the ink box.
    const double inkLeft = std::floor(ink.x_bearing);
    const double inkTop = std::floor(ink.y_bearing);
    const double inkRight = std::ceil(ink.x_bearing + ink.width);
    const double inkBottom = std::ceil(ink.y_bearing + ink.height);
    if (!(inkRight - inkLeft < 4096.0) || !(inkBottom - inkTop < 4096.0)) {
        return mask;
    }
    const int32_t kMargin = 4 + static_cast<int32_t>(inkBottom - inkTop) / 2;
    const int32_t width = static_cast<int32_t>(inkRight - inkLeft) + 2 * kMargin;
    const int32_t height = static_cast<int32_t>(inkBottom - inkTop) + 2 * kMargin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_scaled_font(context, font);
    cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
    at.x = kMargin - inkLeft;
    at.y = kMargin - inkTop;
    cairo_show_glyphs(context, &at, 1);
    const bool drawn = cairo_status(context) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(context);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int32_t left = width;
    int32_t top = height;
    int32_t right = 0;
    int32_t bottom = 0;
    // White through the mask: coverage a gives a grey (a, a, a, a); anything else has colour.
    bool plain = drawn && data != nullptr;
    for (int32_t y = 0; plain && y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            if (pixel == 0) {
                continue;
            }
            const uint32_t a = pixel >> 24;
            if (pixel != (a << 24 | a << 16 | a << 8 | a)) {
                plain = false;
                break;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (plain && left < right) {
        // Coverage at the picture's edge may go on past it: such a glyph is left to Cairo.
        plain = left > 0 && top > 0 && right < width && bottom < height;
        mask.left = left - static_cast<int32_t>(at.x);
        mask.top = top - static_cast<int32_t>(at.y);
        mask.width = right - left;
        mask.height = bottom - top;
        mask.offset = coverage.size();
        for (int32_t y = 0; y < mask.height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(top + y) * stride) + left;
            for (int32_t x = 0; x < mask.width; ++x) {
                coverage.push_back(static_cast<uint8_t>(row[x] >> 24));
            }
        }
    }
    mask.plain = plain;
    mask.inkLeft = FixedFromDouble(ink.x_bearing);
    mask.inkTop = FixedFromDouble(ink.y_bearing);
    mask.inkRight = FixedFromDouble(ink.x_bearing + ink.width);
    mask.inkBottom = FixedFromDouble(ink.y_bearing + ink.height);
    cairo_surface_destroy(surface);
    return mask;
}

bool FontFace::DrawInPixels(const PixelTarget& target, std::u16string_view text, double pixelsPerEm, double x,
                            double baselineY, int32_t style, uint32_t argb, PixelBox& written) {
    written = PixelBox{};
    if (!(pixelsPerEm > 0)) {
        return true;
    }
    if ((style & (kFontStyleUnderline | kFontStyleStrikeout)) != 0 || !mCoverageGlyphs ||
        pixelsPerEm > kLargestMaskedSize) {
        return false;
    }
    Size& size = SizeOf(pixelsPerEm);
    if (cairo_scaled_font_status(size.font) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // The glyphs where Draw puts them, moved to the pixels' coordinates as Cairo's matrix
    // moves them, each at the whole pixel Cairo rounds its position to (halves upward).
    const double scale = pixelsPerEm / mMetrics.unitsPerEm;
    const double y = baselineY + target.originY;
    if (!(std::fabs(y) < kPositionLimit)) {
        return false;
    }
    const int32_t row = static_cast<int32_t>(std::floor(y + 0.5));
    // Cairo leaves out glyphs placed ten ems or more beyond the surface; they count for nothing,
    // not even for whether the glyphs overlap.
    const double reach = 10.0 * pixelsPerEm;
    if (!(y >= -reach && y <= target.height + reach)) {
        return true;
    }
    mPlaced.clear();
    bool fits = true;
    // Cairo composites the glyphs one by one unless a glyph's ink box meets the box around
    // those before it; then it sums their coverage into one mask first.
    bool overlap = false;
    int64_t inkLeft = INT64_MAX;
    int64_t inkTop = INT64_MAX;
    int64_t inkRight = INT64_MIN;
    int64_t inkBottom = INT64_MIN;
    int64_t pen = 0;
    ForEachCodePoint(text, [&](char32_t character) {
        const Glyph& glyph = GlyphOf(character);
        const double at = x + static_cast<double>(pen) * scale + target.originX;
        pen += glyph.advance;
        if (!fits || !(std::fabs(at) < kPositionLimit)) {
            fits = false;
            return;
        }
        if (!(at >= -reach && at <= target.width + reach)) {
            return;
        }
        if (glyph.index >= size.masks.size()) {
            // Grown as glyphs come, so faces of many glyphs keep few slots per size.
            size.masks.resize(std::max<size_t>(
                glyph.index + 1,
                std::min<size_t>(2 * size.masks.size(), static_cast<size_t>(mFace->num_glyphs))));
        }
        GlyphMask& mask = size.masks[glyph.index];
        if (!mask.made) {
            mask = RenderMask(size.font, glyph.index, size.coverage);
        }
        if (!mask.plain) {
            fits = false;
            return;
        }
        const int32_t column = static_cast<int32_t>(std::floor(at + 0.5));
        const int64_t x1 = int64_t{column} * 256 + mask.inkLeft;
        const int64_t x2 = int64_t{column} * 256 + mask.inkRight;
        const int64_t y1 = int64_t{row} * 256 + mask.inkTop;
        const int64_t y2 = int64_t{row} * 256 + mask.inkBottom;
        if (!overlap && x1 != x2 && y1 != y2) {
            overlap = x2 > inkLeft && x1 < inkRight && y2 > inkTop && y1 < inkBottom;
        }
        inkLeft = std::min(inkLeft, x1);
        inkTop = std::min(inkTop, y1);
        inkRight = std::max(inkRight, x2);
        inkBottom = std::max(inkBottom, y2);
        if (mask.width == 0) {
            return;
        }
        const int32_t left = column + mask.left;
        const int32_t top = row + mask.top;
        if (left + mask.width <= 0 || left >= target.width || top + mask.height <= 0 ||
            top >= target.height) {
            return;
        }
        mPlaced.push_back({left, top, mask.width, mask.height, mask.offset});
    });
    if (!fits) {
        return false;
    }
    if (mPlaced.empty()) {
        return true;
    }
    // Where Cairo lets coverage through. A glyph's coverage may reach a pixel past the ink box
    // Cairo measures it by. Cairo cuts it at the glyphs' ink box (rounded out) where it sums
    // the coverage first or where that box reaches past the clip; otherwise it composites each
    // glyph whole, past its clip too where the coverage reaches out of it, which is left to
    // Cairo.
    PixelBox clip{target.left, target.top, target.right, target.bottom};
    auto floorPixel = [](int64_t fixed) { return static_cast<int32_t>(fixed >> 8); };
    auto ceilPixel = [](int64_t fixed) { return static_cast<int32_t>(-((-fixed) >> 8)); };
    const PixelBox ink{floorPixel(inkLeft), floorPixel(inkTop), ceilPixel(inkRight), ceilPixel(inkBottom)};
    if (overlap || ink.left < clip.left || ink.top < clip.top || ink.right > clip.right ||
        ink.bottom > clip.bottom) {
        clip.left = std::max(clip.left, ink.left);
        clip.top = std::max(clip.top, ink.top);
        clip.right = std::min(clip.right, ink.right);
        clip.bottom = std::min(clip.bottom, ink.bottom);
    } else {
        for (const Placed& placed : mPlaced) {
            if (std::max(placed.x, 0) < clip.left || std::max(placed.y, 0) < clip.top ||
                std::min(placed.x + placed.width, target.width) > clip.right ||
                std::min(placed.y + placed.height, target.height) > clip.bottom) {
                return false;
            }
        }
    }
    PixelBox box{clip.right, clip.bottom, clip.left, clip.top};
    for (const Placed& placed : mPlaced) {
        box.left = std::min(box.left, std::max(placed.x, clip.left));
        box.top = std::min(box.top, std::max(placed.y, clip.top));
        box.right = std::max(box.right, std::min(placed.x + placed.width, clip.right));
        box.bottom = std::max(box.bottom, std::min(placed.y + placed.height, clip.bottom));
    }
    if (box.left >= box.right || box.top >= box.bottom) {
        return true;
    }
    const uint32_t source = CairoSolidPixel(argb);
    const uint8_t* masks = size.coverage.data();
    // Coverage (`coverageStride` bytes a row, its first byte at (fromX, fromY)) composited over
    // the pixels of the rectangle.
    auto composite = [&](const uint8_t* coverage, int32_t coverageStride, int32_t fromX, int32_t fromY,
                         int32_t toX, int32_t toY) {
        CompositeCoverage(
            reinterpret_cast<uint32_t*>(target.data + static_cast<ptrdiff_t>(fromY) * target.stride) + fromX,
            target.stride / 4, coverage, coverageStride, toX - fromX, toY - fromY, source);
    };
    // The part of a glyph's picture inside the box; empty (left >= right) when none is.
    auto within = [&box](const Placed& placed) {
        return PixelBox{std::max(placed.x, box.left), std::max(placed.y, box.top),
                        std::min(placed.x + placed.width, box.right),
                        std::min(placed.y + placed.height, box.bottom)};
    };
    if (!overlap) {
        for (const Placed& placed : mPlaced) {
            const PixelBox part = within(placed);
            if (part.left >= part.right || part.top >= part.bottom) {
                continue;
            }
            composite(masks + placed.offset + static_cast<size_t>(part.top - placed.y) * placed.width +
                          (part.left - placed.x),
                      placed.width, part.left, part.top, part.right, part.bottom);
        }
        written = box;
        return true;
    }
    // Overlapping glyphs add their coverage (saturating) before it is composited once.
    const int32_t boxWidth = box.right - box.left;
    const int32_t boxHeight = box.bottom - box.top;
    mCoverage.assign(static_cast<size_t>(boxWidth) * boxHeight, 0);
    for (const Placed& placed : mPlaced) {
        const PixelBox part = within(placed);
        if (part.left >= part.right || part.top >= part.bottom) {
            continue;
        }
        for (int32_t py = part.top; py < part.bottom; ++py) {
            const uint8_t* from = masks + placed.offset + static_cast<size_t>(py - placed.y) * placed.width +
                                  (part.left - placed.x);
            uint8_t* to = &mCoverage[static_cast<size_t>(py - box.top) * boxWidth + (part.left - box.left)];
            for (int32_t px = part.left; px < part.right; ++px, ++from, ++to) {
                *to = static_cast<uint8_t>(std::min(*to + *from, 255));
            }
        }
    }
    composite(mCoverage.data(), boxWidth, box.left, box.top, box.right, box.bottom);
    written = box;
    return true;
}

}  // namespace Platform
