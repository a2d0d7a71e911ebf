/*
 * Measures and lays out text through FreeType for the font renderer. The first renderer alive
 * builds the font index and starts a FreeType library with a cache manager; the last one destroyed
 * shuts them down and empties the index. The cache manager opens faces on demand through
 * RequestFace, which maps its face ids back to font-file ids and paths. LookupSize turns a font
 * into a cached size at the screen's resolution; GetFontMetrics reads that size's metrics, and
 * ProcessGlyphs walks the text, asks the processor what each glyph needs, loads and renders only
 * that, and hands each positioned glyph to the processor.
 */
#include "RIZozivirod/Renderer/FontRenderer/FreetypeFontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "RIZozivirod/Renderer/FontRenderer/FontFileInfo.h"
#include "RIZozivirod/Utilities/Graphics/Font.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"

namespace QV {
namespace {

// Limits passed to FTC_Manager_New: at most 8 open faces, 16 sizes and 4194304 bytes (4 MiB) of
// cached data.
constexpr FT_UInt kMaxFaces = 8;
constexpr FT_UInt kMaxSizes = 16;
constexpr FT_ULong kMaxBytes = 4194304;

// FreeType's state for the process, shared by the renderers alive.
struct FreetypeState {
    // Renderers constructed and not yet destroyed; only the step up from zero starts FreeType and
    // only the step back to zero stops it.
    int32_t users = 0;
    // Left null when startup fails; LookupSize then finds no manager and every font has no face.
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache characterMaps = nullptr;
    FTC_ImageCache glyphImages = nullptr;
};

// Made on first use and never destroyed.
FreetypeState& State() {
    static FreetypeState* const state = new FreetypeState();
    return *state;
}

// Face ids are font-file ids plus one, so that id 0 is not a null pointer.
FTC_FaceID FaceIdOf(int32_t fileId) {
    // For example file id 9 becomes face id 10; RequestFace subtracts the one again.
    return reinterpret_cast<FTC_FaceID>(static_cast<intptr_t>(fileId) + 1);
}

// Called by the cache manager for a face id it has not opened; an id with no path (out of range or
// an unfilled style slot) fails with FT_Err_Cannot_Open_Resource. Opens face 0 of the file.
FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
    const int32_t fileId = static_cast<int32_t>(reinterpret_cast<intptr_t>(faceId) - 1);
    const WString& path = LFontFileInfo::GetFilePath(fileId);
    if (path.IsEmpty()) {
        return FT_Err_Cannot_Open_Resource;
    }
    return FT_New_Face(library, NString(path).GetString(), 0, face);
}

int16_t ToBoxValue(FT_Pos value) {
    // Clamps to the 16-bit range before narrowing, so 40000 becomes 32767.
    return static_cast<int16_t>(
        std::clamp<FT_Pos>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The face and size of a font at the screen's resolution; false when the font has no face.
bool LookupSize(const ConstRCPtr<LFont>& font, FT_Size& size) {
    FreetypeState& state = State();
    // The size must be above zero (the negated test also rejects NaN) and at most 10000 points.
    if (state.manager == nullptr || !font || !(font->GetSize() > 0.0f) || font->GetSize() > 10000.0f) {
        return false;
    }
    int32_t fileId;
    try {
        fileId = LFontFileInfo::GetFileID(font);
    } catch (const std::exception&) {
        // No family at all: the text is left out rather than breaking the frame.
        return false;
    }
    // A reported dpi below 1 is taken as 1.
    const FT_UInt dpi = static_cast<FT_UInt>(std::max(GetApplicationServices().GetScreenDpi(), 1));
    FTC_ScalerRec scaler{};
    scaler.face_id = FaceIdOf(fileId);
    scaler.width = 0;
    // With pixel 0 the height is in 1/64 points, so a 12-point font gives 768; width 0 makes the
    // width follow the height.
    scaler.height = static_cast<FT_UInt>(font->GetSize() * 64.0f);
    scaler.pixel = 0;
    scaler.x_res = dpi;
    scaler.y_res = dpi;
    return FTC_Manager_LookupSize(state.manager, &scaler, &size) == 0 && size != nullptr;
}

// The rendered coverage of the glyph slot as 8 bits a pixel; a monochrome bitmap's set bits
// become 255.
RCPtr<LPixelBuffer<uint8_t>> CopyBitmap(const FT_Bitmap& bitmap) {
    const int32_t width = static_cast<int32_t>(bitmap.width);
    const int32_t rows = static_cast<int32_t>(bitmap.rows);
    RCPtr<LPixelBuffer<uint8_t>> copy(new LPixelBuffer<uint8_t>(width, rows));
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr) {
        return copy;
    }
    for (int32_t y = 0; y < rows; ++y) {
        // Rows step by the bitmap's pitch, which can exceed the width.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* out = copy->GetPixelPointer(0, y);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int32_t x = 0; x < width; ++x) {
                // Bits run from the high bit leftwards: pixel 10 reads byte 1 with mask 0x80 >> 2.
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
            }
        } else {
            // Other modes are copied as one byte a pixel, width bytes a row.
            std::memcpy(out, row, static_cast<size_t>(width));
        }
    }
    return copy;
}

}  // namespace

LFreetypeFontRenderer::LFreetypeFontRenderer(const RCPtr<LGlyphProcessor>& first,
                                             const RCPtr<LGlyphProcessor>& second)
    : LFontRenderer(first, second) {
    FreetypeState& state = State();
    // Only the first renderer starts FreeType; later ones share it.
    if (state.users++ > 0) {
        return;
    }
    // Built before the manager exists, since RequestFace resolves paths through the index.
    LFontFileInfo::BuildFontIndex();
    if (FT_Init_FreeType(&state.library) != 0) {
        state.library = nullptr;
        return;
    }
    // RequestFace opens the face for every face id the caches ask for.
    if (FTC_Manager_New(state.library, kMaxFaces, kMaxSizes, kMaxBytes, &RequestFace, nullptr,
                        &state.manager) != 0) {
        state.manager = nullptr;
        return;
    }
    // Made as the cache manager's companions; glyphs are cached by the processors instead.
    if (FTC_CMapCache_New(state.manager, &state.characterMaps) == 0) {
        FTC_ImageCache_New(state.manager, &state.glyphImages);
    }
}

LFreetypeFontRenderer::~LFreetypeFontRenderer() {
    FreetypeState& state = State();
    // Only the last renderer tears the shared state down.
    if (--state.users > 0) {
        return;
    }
    // The manager is done before the library it was made from; the state is then reset to nulls so
    // a later first renderer starts afresh.
    if (state.manager != nullptr) {
        FTC_Manager_Done(state.manager);
    }
    if (state.library != nullptr) {
        FT_Done_FreeType(state.library);
    }
    state = FreetypeState();
    LFontFileInfo::EmptyFontIndex();
}

int32_t LFreetypeFontRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& height, int32_t& ascent,
                                              int32_t& descent) {
    FT_Size size = nullptr;
    if (!LookupSize(font, size)) {
        return E_FAIL;
    }
    const FT_Size_Metrics& metrics = size->metrics;
    // FreeType metrics are in 26.6 fixed point, so >> 6 gives whole pixels. The ascender is
    // negated into a negative offset above the baseline, and the descender, negative in FreeType,
    // becomes a positive descent.
    ascent = -static_cast<int32_t>(metrics.ascender >> 6);
    descent = -static_cast<int32_t>(metrics.descender >> 6);
    const int32_t dpi = std::max(GetApplicationServices().GetScreenDpi(), 1);
    // Height is the largest of the face's line height, the nominal size in pixels and the
    // ascent-to-descent span: 12 points at 96 dpi give at least 16, and ascent -11 with descent 3
    // at least 14.
    height = std::max(static_cast<int32_t>(metrics.height >> 6),
                      static_cast<int32_t>(static_cast<float>(dpi) * font->GetSize() / 72.0f));
    height = std::max(height, descent - ascent);
    return S_OK;
}

// Returns how many UTF-16 units were taken: all of them unless the width limit stops the run, 0
// without a processor, text or face. Pen positions are in pixels from the run's origin.
int32_t LFreetypeFontRenderer::ProcessGlyphs(const WString& text, const ConstRCPtr<LFont>& font,
                                             const RCPtr<LGlyphProcessor>& processor, int32_t startIndex,
                                             float widthLimit, int32_t flags) {
    FT_Size size = nullptr;
    if (!processor || text.IsEmpty() || !LookupSize(font, size)) {
        return 0;
    }
    FT_Face face = size->face;
    const bool kerning = FT_HAS_KERNING(face);
    const bool monochrome = font->GetSize() < kMonochromeBelow;
    const int32_t length = text.GetLength();
    const char16_t* units = text.GetString();

    float penX = 0;
    float penY = 0;
    FT_UInt previous = 0;
    int32_t consumed = length;
    processor->Begin(font, flags);
    for (int32_t i = 0; i < length; ++i) {
        SGlyphRecord record;
        record.index = startIndex + i;
        record.code = units[i];
        // need holds the processor's flags; when it is 0 nothing is loaded and the record keeps
        // whatever glyph index and advances it holds after QueryGlyph.
        const uint32_t need = processor->QueryGlyph(record);
        if (need != 0) {
            record.glyphIndex = FT_Get_Char_Index(face, record.code);
        }
        // Glyph 0 is skipped with no advance and does not become the previous glyph for kerning,
        // yet still counts as consumed.
        if (record.glyphIndex == 0) {
            continue;
        }
        FT_Glyph glyph = nullptr;
        if (need != 0) {
            // A glyph that will not load is skipped the same way.
            if (FT_Load_Glyph(face, record.glyphIndex, FT_LOAD_DEFAULT) != 0 ||
                FT_Get_Glyph(face->glyph, &glyph) != 0) {
                continue;
            }
            record.advanceX = static_cast<int32_t>(face->glyph->advance.x);
            record.advanceY = static_cast<int32_t>(face->glyph->advance.y);
            if ((need & (LGlyphProcessor::kNeedBox | LGlyphProcessor::kNeedBitmap)) != 0) {
                FT_BBox box;
                // The control box in whole pixels, with y flipped so top and bottom grow downward.
                FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
                record.left = ToBoxValue(box.xMin);
                record.top = ToBoxValue(-box.yMax);
                record.right = ToBoxValue(box.xMax);
                record.bottom = ToBoxValue(-box.yMin);
            }
            if ((need & LGlyphProcessor::kNeedBitmap) != 0) {
                const FT_Render_Mode first = monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
                const FT_Render_Mode second = monochrome ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
                // The mode suited to the size is tried first and the other only when it fails;
                // when both fail the glyph is released and skipped.
                if (FT_Render_Glyph(face->glyph, first) != 0 && FT_Render_Glyph(face->glyph, second) != 0) {
                    FT_Done_Glyph(glyph);
                    continue;
                }
                const FT_GlyphSlot slot = face->glyph;
                record.bitmap = CopyBitmap(slot->bitmap);
                // The box of the coverage itself, so that the atlas cell and the quad agree.
                record.left = ToBoxValue(slot->bitmap_left);
                record.top = ToBoxValue(-static_cast<FT_Pos>(slot->bitmap_top));
                record.right = ToBoxValue(static_cast<FT_Pos>(slot->bitmap_left) + slot->bitmap.width);
                // Bottom is top plus the rows: bitmap_top 9 with 12 rows gives top -9 and bottom
                // 3.
                record.bottom = ToBoxValue(static_cast<FT_Pos>(record.top) + slot->bitmap.rows);
            }
        }
        if (kerning) {
            // Only faces with kerning shift the first glyph: one whose ink starts at left -2 puts
            // the pen at 2.
            if (previous == 0) {
                // The ink of the first glyph starts at the origin.
                if (record.left < 0) {
                    penX -= record.left;
                }
            } else {
                FT_Vector delta{};
                // The delta is in 26.6 units, so 128 moves the pen 2 pixels; a failed lookup adds
                // nothing.
                if (FT_Get_Kerning(face, previous, record.glyphIndex, FT_KERNING_DEFAULT, &delta) == 0) {
                    penX += static_cast<float>(delta.x) / 64.0f;
                }
            }
        }
        // Stops before the glyph whose advance would carry the pen past the limit: pen 95 with
        // advance 640 (10 pixels) against a limit of 100 stops here, and consumed becomes this
        // glyph's index. A limit of 0 or less means none.
        if (widthLimit > 0.0f && penX + static_cast<float>(record.advanceX) / 64.0f > widthLimit) {
            if (glyph != nullptr) {
                FT_Done_Glyph(glyph);
            }
            consumed = i;
            break;
        }
        record.penX = penX;
        record.penY = penY;
        processor->ProcessGlyph(record);
        // The glyph copy is released only after the processor has seen the record.
        if (glyph != nullptr) {
            FT_Done_Glyph(glyph);
        }
        penX += static_cast<float>(record.advanceX) / 64.0f;
        penY += static_cast<float>(record.advanceY) / 64.0f;
        previous = record.glyphIndex;
    }
    // Reached after every Begin, including the early stop at the width limit.
    processor->End();
    return consumed;
}

}  // namespace QV
