#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RIZozivirod/Controls/ComboBox.h"
#include "RIZozivirod/Controls/MainMenu.h"
#include "UITestSupport/EditorFrames.h"

namespace {

using QV::RCPtr;

// The editor's pixels, frame by frame, as the user steps through it: each of the six tabs, both
// halves of the PADS and FADERS pages, an open combo list and the open File menu. The frame the
// window presents after an action (only what the action invalidated, painted over the frame
// before) must equal a repaint of the whole window, and that the stored picture of the state
// exactly: a change to how the tree paints may make painting cheaper, never different.
//
// The pictures are made by running the test with SKYLET_WRITE_FRAMES=1, which stores what it
// paints in tests/data/UI/frames instead of comparing (only when the pixels are meant to change).
class EditorFramesTest : public ::testing::Test {
protected:
    static std::filesystem::path ReferenceDir() {
        return std::filesystem::path(SKYLET_TEST_DATA_DIR) / "UI" / "frames";
    }
    static bool Writing() {
        const char* write = std::getenv("SKYLET_WRITE_FRAMES");
        return write != nullptr && std::strcmp(write, "1") == 0;
    }

    static void Save(TestSupport::EditorFrames& frames, const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint32_t> pixels = frames.Pixels();
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, frames.Width(),
            frames.Height(), frames.Width() * 4);
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
        cairo_surface_destroy(surface);
    }

    // Compares the last presented frame with the stored picture; on a difference the frame is
    // written beside the build's screenshots for a look.
    static void Compare(TestSupport::EditorFrames& frames, const std::string& name) {
        const std::filesystem::path path = ReferenceDir() / (name + ".png");
        cairo_surface_t* stored = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS) << "no stored picture " << path;
        // A picture without any translucent pixel is read back without its alpha: all opaque.
        const cairo_format_t format = cairo_image_surface_get_format(stored);
        ASSERT_TRUE(format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
        const uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0u;
        const int32_t width = cairo_image_surface_get_width(stored);
        const int32_t height = cairo_image_surface_get_height(stored);
        const int stride = cairo_image_surface_get_stride(stored);
        const unsigned char* data = cairo_image_surface_get_data(stored);
        int64_t differing = 0;
        int32_t firstX = -1;
        int32_t firstY = -1;
        uint32_t expected = 0;
        uint32_t got = 0;
        const std::vector<uint32_t>& painted = frames.Pixels();
        if (width == frames.Width() && height == frames.Height()) {
            for (int32_t y = 0; y < height; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t pixel =
                        painted[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                    if (pixel != (row[x] | opaque)) {
                        if (differing++ == 0) {
                            firstX = x;
                            firstY = y;
                            expected = row[x] | opaque;
                            got = pixel;
                        }
                    }
                }
            }
        }
        cairo_surface_destroy(stored);
        EXPECT_EQ(width, frames.Width()) << name;
        EXPECT_EQ(height, frames.Height()) << name;
        EXPECT_EQ(differing, 0) << name << ": first at (" << firstX << ", " << firstY << "), " << std::hex
                                << expected << " stored, " << got << " painted";
        if (differing != 0) {
            Save(frames,
                 std::filesystem::path(SKYLET_TEST_OUTPUT_DIR) / "screenshots" / "frames" / (name + ".png"));
        }
    }

    static RCPtr<QV::LComboBox> FirstShownCombo(const RCPtr<QV::LControl>& control) {
        if (auto* combo = dynamic_cast<QV::LComboBox*>(control.Get())) {
            return combo->IsVisible(true) ? RCPtr<QV::LComboBox>(combo) : RCPtr<QV::LComboBox>();
        }
        for (uint32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
            if (RCPtr<QV::LComboBox> found = FirstShownCombo(control->GetChildren().GetAt(i, 0))) {
                return found;
            }
        }
        return {};
    }
};

TEST_F(EditorFramesTest, EveryStateIsPaintedAsStored) {
    TestSupport::EditorFrames frames;
    ASSERT_EQ(frames.Error(), "");
    ASSERT_TRUE(frames.NextFrame());
    const auto tab = [&](const char16_t* name) {
        return [&frames, name] {
            return frames.Click(frames.At(std::u16string(u"viewDevice/tabControl/buttonHolder/") + name));
        };
    };
    const auto page = [&](const char16_t* path) {
        return [&frames, path] {
            return frames.Click(frames.At(std::u16string(u"viewDevice/tabControl/pageHolder/") + path));
        };
    };
    const struct {
        const char* name;
        std::function<bool()> act;
    } states[] = {
        {"start", [] { return true; }},
        {"faders", tab(u"faders")},
        {"faders-5-8", page(u"faders/rightArrowButton")},
        {"ribbon-controllers", tab(u"ribbonControllers")},
        {"accelerometer", tab(u"accellerometer")},
        {"sustain-pitch-volume", tab(u"sustainPitchVolume")},
        {"keybed", tab(u"keybed")},
        {"pads", tab(u"pads")},
        {"pads-5-8", page(u"pads/rightArrowButton")},
        {"pads-1-4", page(u"pads/leftArrowButton")},
        {"combo-list-open",
         [&] {
             const RCPtr<QV::LComboBox> combo =
                 FirstShownCombo(frames.At(u"viewDevice/tabControl/pageHolder/pads"));
             return combo && frames.Click(RCPtr<QV::LControl>(combo)) && combo->IsDroppedDown();
         }},
        {"combo-list-closed",
         [&] { return frames.Click(frames.At(u"viewDevice/tabControl/buttonHolder/pads")); }},
        {"file-menu-open",
         [&] {
             auto* bar = dynamic_cast<QV::LMainMenu*>(frames.At(u"mainMenu").Get());
             return bar != nullptr && frames.Click(RCPtr<QV::LControl>(bar->GetMenuAt(0))) &&
                    bar->GetMenuAt(0)->IsDroppedDown();
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(state.act());
        frames.NextFrame();
        const std::vector<uint32_t> presented = frames.Pixels();
        frames.RepaintAll();
        // What the action invalidated covers everything it changed.
        EXPECT_TRUE(presented == frames.Pixels())
            << "the frame after the action differs from a whole repaint";
        if (Writing()) {
            Save(frames, ReferenceDir() / (std::string(state.name) + ".png"));
        } else {
            Compare(frames, state.name);
        }
    }
}

}  // namespace
