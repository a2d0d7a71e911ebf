/*
 * Checks two things: that a skinned control tree drawn into a real X11 window reaches the screen,
 * and that an X error about a destroyed window is reported rather than ending the process.
 * CaptureScreen runs xwd on the root window and unpacks its ZPixmap output into 0xFFRRGGBB pixels.
 * The first test samples those pixels at points inside each skin part and also saves the window's
 * area through WritePicture as a PNG. Both tests skip when there is no DISPLAY or SDL cannot open
 * it. Each test pairs its SDL_InitSubSystem with an SDL_QuitSubSystem.
 */
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Sdl/X11ErrorHandler.h"
#include "Platform/Sdl/X11GoneWindowRequest.h"
#include "RIZozivirod/Application/Windows/OSWindow.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/NullWindowOwner.h"
#include "UITestSupport/SdlOffscreen.h"
#include "UITestSupport/TestFonts.h"

namespace QV {
namespace {

// A screen's pixels as xwd writes them (ZPixmap of 24 or 32 bits a pixel, 24 bits deep).
struct ScreenImage {
    int32_t width = 0;
    int32_t height = 0;
    // The pixels are stored row-major with no padding, so At reads y*width+x; callers must keep x
    // below width and y below height.
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads four bytes with the first as the most significant, which is how the xwd header is read
// whatever the pixel byte order is; bytes {0,0,1,0} give 256.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The X screen captured with xwd; false with the reason when it cannot be read.
bool CaptureScreen(ScreenImage& image, std::string& error) {
    // -root dumps the whole screen and -silent keeps xwd from ringing the bell; the whole output
    // is read into memory before any of it is parsed.
    FILE* pipe = popen("xwd -root -silent", "r");
    if (pipe == nullptr) {
        error = "xwd cannot run";
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    pclose(pipe);
    // The header fields read below reach byte 79, so output shorter than 100 bytes cannot hold a
    // picture.
    if (data.size() < 100) {
        error = "xwd wrote no picture";
        return false;
    }
    // These are fixed header offsets. Format 2 is ZPixmap. The colormap, 12 bytes per entry, lies
    // between the header and the pixels, so the pixels start at headerSize plus colors*12.
    const uint32_t headerSize = BigEndian32(&data[0]);
    const uint32_t format = BigEndian32(&data[8]);
    const uint32_t width = BigEndian32(&data[16]);
    const uint32_t height = BigEndian32(&data[20]);
    const uint32_t byteOrder = BigEndian32(&data[28]);
    const uint32_t bitsPerPixel = BigEndian32(&data[44]);
    const uint32_t bytesPerLine = BigEndian32(&data[48]);
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    const uint32_t colors = BigEndian32(&data[76]);
    const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    // Rejects anything but a 24- or 32-bit ZPixmap, and any size whose rows would run past the
    // data; 1024 x 768 at 4096 bytes a line needs start plus 3,145,728 bytes.
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < width * bytesPerPixel ||
        width > 16384 || height > 16384 || data.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        error = "xwd wrote a picture of another kind: format " + std::to_string(format) + ", " +
                std::to_string(bitsPerPixel) + " bits, " + std::to_string(width) + " x " +
                std::to_string(height) + ", " + std::to_string(data.size()) + " bytes";
        return false;
    }
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &data[start + static_cast<size_t>(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            // With byte order 0 the pixel's first byte is blue, so bytes {0x00,0x00,0xFF,0x00}
            // give 0xFF0000. Otherwise the last three bytes read as red, green and blue, which
            // skips the leading pad byte of a 32-bit pixel.
            const uint32_t value = byteOrder == 0
                                       ? (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]
                                       : (uint32_t{p[bytesPerPixel - 3]} << 16) |
                                             (uint32_t{p[bytesPerPixel - 2]} << 8) | p[bytesPerPixel - 1];
            // Alpha is forced to opaque so results compare directly with 0xFFRRGGBB constants in
            // the test.
            image.pixels[static_cast<size_t>(y) * width + x] = 0xFF000000 | value;
        }
    }
    return true;
}

// A part of the screen as a PNG file for a person to look at.
void WritePicture(const ScreenImage& screen, const RectT<int32_t>& area, const std::string& path) {
    // RGB24 holds one 32-bit word per pixel with the top byte ignored, so the screen's 0xFFRRGGBB
    // values are copied unchanged.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height);
    // Cairo requires a flush before its data is written directly and mark_dirty afterwards; both
    // calls frame the copy below.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < area.height; ++y) {
        // The stride can be wider than width*4, so each row's start is computed from the stride
        // rather than from the width.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < area.width; ++x) {
            row[x] = screen.At(area.x + x, area.y + y);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A grey panel with a blue strip along its top, a label with black text on white, and a part
// filled by a red-to-green gradient colorizer.
const char* const kScreenshotSkin = R"(
<Colorizers>
  <Colorizer Name="Gray" ColorType="SolidFill" Color="0xFF808080"/>
  <Colorizer Name="Blue" ColorType="SolidFill" Color="0xFF0000FF"/>
  <Colorizer Name="White" ColorType="SolidFill" Color="0xFFFFFFFF"/>
  <Colorizer Name="Black" ColorType="SolidFill" Color="0xFF000000"/>
  <Colorizer Name="Red" ColorType="SolidFill" Color="0xFFFF0000"/>
</Colorizers>
<Parts>
  <Part Name="Gray" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Gray"/>
  <Part Name="Blue" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Blue"/>
  <Part Name="White" Width="4" Height="4" ResizeType="Stretch" ColorizerName="White"/>
  <Part Name="Black" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Black"/>
  <Part Name="Red" Width="4" Height="4" ResizeType="Stretch" ColorizerName="Red"/>
</Parts>
<Looks>
  <Look Name="Panel">
    <ClientPart Name="Gray" OffsetLeft="0" OffsetTop="10" OffsetRight="0" OffsetBottom="0"/>
    <NonClientParts><NonClientPart Name="Blue" OffsetLeft="0" OffsetTop="0" OffsetRight="0" Height="10"/></NonClientParts>
  </Look>
  <Look Name="Label">
    <ClientPart Name="White" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/>
    <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="1" TextRightAbs="-4" TextHAlign="0"
        TextTopRel="0" TextTopAbs="2" TextBottomRel="1" TextBottomAbs="-2" TextVAlign="0.5" TextForegroundPart="Black"/>
  </Look>
  <Look Name="Red"><ClientPart Name="Red" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
</Looks>
<LookLists>
  <LookList Name="Panel" NumLooks="1"><Look Name="Panel" Index="0"/></LookList>
  <LookList Name="Label" NumLooks="1"><Look Name="Label" Index="0"/></LookList>
  <LookList Name="Red" NumLooks="1"><Look Name="Red" Index="0"/></LookList>
</LookLists>
<Skin Name="Default" FontName="DejaVu Sans" FontSize="12">
  <SubControl Class="Framework.Panel" Name="Main"><Skin Name="s" LookList="Panel"/>
    <SubControl Class="Framework.Label" Name="Caption" XPositionAbs="10" YPositionAbs="10" XSizeAbs="140"
        YSizeAbs="24"><Skin Name="s" LookList="Label"/></SubControl>
    <SubControl Class="Test.Control" Name="Swatch" XPositionAbs="160" YPositionAbs="10" XSizeAbs="30"
        YSizeAbs="30"><Skin Name="s" LookList="Red"/></SubControl>
  </SubControl></Skin>)";

class OSWindowScreenshotTest : public ControlTestFixture {};

TEST_F(OSWindowScreenshotTest, ASkinnedTreeShowsInARealWindow) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "No X display: run it under tests/run-under-xvfb.sh (starts Xvfb) to see the window.";
    }
    // Forces the X11 driver so the window appears on the display that xwd captures.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        GTEST_SKIP() << "SDL cannot open the X display " << display << ": " << SDL_GetError();
    }
    ::TestSupport::UseTestFonts();
    LoadSkin(kScreenshotSkin);
    ::TestSupport::NullWindowOwner owner;
    {
        OSWindow window(&owner, u"Skylet host window", {40, 30, 200, 80});
        ASSERT_TRUE(window.IsCreated()) << SDL_GetError();
        ASSERT_EQ(window.Initialize(kRendererGDI), S_OK);
        const RCPtr<LControl> main = Create(u"Main");
        ASSERT_TRUE(main);
        window.GetRootWindow()->SetRootControl(main);
        Find(main, u"Caption")->SetText(u"Skylet");
        window.Show(kShowNormal);
        // Until the window is on the screen and has painted.
        const uint32_t start = SDL_GetTicks();
        bool exposed = false;
        // Waits up to 3 s for the first expose, dispatching every event on the way so the window
        // handles its own show and paint.
        while (!exposed && SDL_GetTicks() - start < 3000) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100) != 0) {
                exposed = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED;
                DispatchSdlEvent(event);
            }
        }
        // Draws and presents any pending frame now instead of waiting for a loop pass, then pumps
        // SDL once more before the screen is read.
        window.UpdateNow();
        SDL_PumpEvents();

        PointT<int32_t> origin;
        // Converts the client area's top left corner to screen coordinates; every sampled point is
        // offset from it.
        window.ClientToScreen(origin);
        ScreenImage screen;
        std::string error;
        ASSERT_TRUE(CaptureScreen(screen, error)) << error;
        // The whole 200 x 80 window must lie on the captured screen for the At calls below to stay
        // inside the image.
        ASSERT_LE(origin.x + 200, screen.width);
        ASSERT_LE(origin.y + 80, screen.height);
        const std::filesystem::path folder = std::filesystem::path(SKYLET_TEST_OUTPUT_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        WritePicture(screen, {origin.x, origin.y, 200, 80}, (folder / "host-window.png").string());

        const auto at = [&](int32_t x, int32_t y) { return screen.At(origin.x + x, origin.y + y); };
        // Each point lies inside one part. y 4 is within the 10-pixel blue strip, and y 60 is in
        // the grey client below it. (175,35) is inside the swatch spanning x 160..190 and y
        // 10..40, and (145,22) is inside the label, which spans x 10..150.
        EXPECT_EQ(at(100, 4), 0xFF0000FFu) << "the panel's strip";
        EXPECT_EQ(at(100, 60), 0xFF808080u) << "the panel's client part";
        EXPECT_EQ(at(175, 35), 0xFFFF0000u) << "the swatch";
        EXPECT_EQ(at(145, 22), 0xFFFFFFFFu) << "the label's background";
        // The text area starts 4 pixels inside the label at x 10. Any non-white pixel in this box
        // means glyphs were drawn, so the check does not depend on the font's exact shapes.
        bool ink = false;
        for (int32_t y = 20; y < 44 && !ink; ++y) {
            for (int32_t x = 14; x < 100 && !ink; ++x) {
                ink = at(x, y) != 0xFFFFFFFFu;
            }
        }
        EXPECT_TRUE(ink) << "the label's text";
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

// A request that names a window the program has just destroyed (a wake-up aimed at the window the
// loop was waiting on, say) draws BadWindow from the server; Xlib's default handler would end the
// process, the program's handler says so and goes on.
TEST(X11ErrorHandlerTest, AnErrorNamingAWindowThatIsGoneDoesNotEndTheProgram) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "No X display: run it under tests/run-under-xvfb.sh (starts Xvfb).";
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        GTEST_SKIP() << "SDL cannot open the X display " << display << ": " << SDL_GetError();
    }
    // Installed before the window exists, so the error provoked below reaches the program's
    // handler.
    Platform::InstallX11ErrorHandler();
    SDL_Window* window = SDL_CreateWindow("gone", 0, 0, 40, 30, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // stderr is captured only around the request, where the handler's message is expected.
    testing::internal::CaptureStderr();
    const bool sent = ::TestSupport::SendToAWindowThatIsGone(window);
    const std::string said = testing::internal::GetCapturedStderr();

    // Checked only after the capture has ended, so a failing ASSERT cannot leave the test with
    // stderr still captured.
    ASSERT_TRUE(sent) << SDL_GetError();

    // The handler's report is matched on part of its wording.
    EXPECT_NE(said.find("no longer exists"), std::string::npos) << said;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace QV
