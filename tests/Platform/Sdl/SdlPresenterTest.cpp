#include "Platform/Sdl/SdlPresenter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "Platform/Sdl/SdlCursors.h"
#include "Platform/Sdl/SdlDesktopWindow.h"
#include "Platform/Sdl/X11WindowPixels.h"
#include "UITestSupport/SdlOffscreen.h"

namespace Platform {
namespace {

// A 64 x 48 frame, green all over but for a red 4 x 4 square at (30, 20).
cairo_surface_t* MakeGreenFrameWithRedSquare() {
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 30, 20, 4, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    return frame;
}

class SdlPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mSdl.Ok()) {
            GTEST_SKIP() << "SDL's offscreen video driver is not available: " << SDL_GetError();
        }
        mWindow = SDL_CreateWindow("presenter", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(mWindow, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (mWindow != nullptr) {
            SDL_DestroyWindow(mWindow);
        }
    }

    uint32_t WindowPixel(int32_t x, int32_t y) {
        return QV::SurfacePixel(SDL_GetWindowSurface(mWindow), x, y);
    }

    QV::ScopedSdlOffscreen mSdl;
    SDL_Window* mWindow = nullptr;
};

TEST_F(SdlPresenterTest, OnlyTheUpdateRectanglesReachTheWindow) {
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));

    cairo_surface_t* frame = MakeGreenFrameWithRedSquare();

    SdlPresenter presenter(mWindow);
    // The second rectangle runs past the window; the third is empty.
    presenter.Present(frame, {{2, 3, 5, 4}, {60, 40, 10, 10}, {10, 10, 0, 3}, {30, 20, 4, 4}});
    EXPECT_EQ(presenter.GetLastCopiedPixels(), 5 * 4 + 4 * 8 + 4 * 4);

    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t color;
    };
    const Probe probes[] = {
        {2, 3, 0xFF00FF00},   {6, 6, 0xFF00FF00},   {7, 3, 0xFF0000FF},   {2, 7, 0xFF0000FF},
        {1, 3, 0xFF0000FF},   {63, 47, 0xFF00FF00}, {60, 40, 0xFF00FF00}, {59, 40, 0xFF0000FF},
        {31, 21, 0xFFFF0000}, {29, 21, 0xFF0000FF}, {10, 10, 0xFF0000FF}, {0, 0, 0xFF0000FF},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(WindowPixel(probe.x, probe.y), probe.color) << probe.x << ", " << probe.y;
    }
    cairo_surface_destroy(frame);
}

TEST_F(SdlPresenterTest, AFrameDrawnInTheWindowSurfaceIsShownWithoutACopy) {
    SdlPresenter presenter(mWindow);
    const IRenderPresenter::FrameBuffer pixels = presenter.GetFrameBuffer();
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    ASSERT_NE(surface, nullptr);
    if (pixels.pixels == nullptr) {
        GTEST_SKIP() << "the window surface is not 32-bit XRGB or ARGB here";
    }
    EXPECT_EQ(pixels.pixels, surface->pixels);
    EXPECT_EQ(pixels.width, 64);
    EXPECT_EQ(pixels.height, 48);
    EXPECT_EQ(pixels.stride, surface->pitch);

    cairo_surface_t* frame = cairo_image_surface_create_for_data(pixels.pixels, CAIRO_FORMAT_ARGB32,
                                                                 pixels.width, pixels.height, pixels.stride);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    presenter.Present(frame, {{2, 3, 5, 4}, {60, 40, 10, 10}, {10, 10, 0, 3}});
    EXPECT_EQ(presenter.GetLastCopiedPixels(), 5 * 4 + 4 * 8);
    EXPECT_EQ(WindowPixel(2, 3), 0xFF00FF00u);
    EXPECT_EQ(WindowPixel(63, 47), 0xFF00FF00u);
    cairo_surface_destroy(frame);
}

TEST_F(SdlPresenterTest, AFrameOfAnotherFormatOrNoFrameIsNotShown) {
    SdlPresenter presenter(mWindow);
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_A8, 64, 48);
    presenter.Present(frame, {{0, 0, 64, 48}});
    EXPECT_EQ(presenter.GetLastCopiedPixels(), 0);
    presenter.Present(nullptr, {{0, 0, 64, 48}});
    EXPECT_EQ(presenter.GetLastCopiedPixels(), 0);
    cairo_surface_destroy(frame);
}

TEST_F(SdlPresenterTest, CursorsAreFoundByTheirFrameworkNames) {
    SdlCursors cursors;
    EXPECT_EQ(cursors.Get(u"UI_CURSOR_NOT_A_CURSOR"), 0);
    SDL_SystemCursor shape{};
    EXPECT_TRUE(SdlCursors::FindSystemCursor(u"UI_CURSOR_WAIT", shape));
    EXPECT_EQ(shape, SDL_SYSTEM_CURSOR_WAIT);
    EXPECT_FALSE(SdlCursors::FindSystemCursor(u"ui_cursor_wait", shape));
    // The offscreen driver may have no system cursors; where it has, one handle per shape.
    const intptr_t wait = cursors.Get(u"UI_CURSOR_WAIT");
    EXPECT_EQ(cursors.Get(u"UI_CURSOR_WAIT"), wait);
}

// The tests on a real X display (tests/run-under-xvfb.sh gives one), through SDL's X11 driver;
// skipped without either.
class SdlPresenterOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no X display";
        }
        mSdl.emplace("x11");
        if (!mSdl->Ok()) {
            GTEST_SKIP() << "SDL's X11 video driver is not available: " << SDL_GetError();
        }
    }

    std::optional<QV::ScopedSdlOffscreen> mSdl;
};

// A window is mapped only once it is shown, and X drops what an unmapped window is given: the
// frame a hidden window was presented has to reach the screen when it is shown, by the presenter
// alone and by a desktop window's Show (which asks for the map and pushes the frame in one batch).
TEST_F(SdlPresenterOnDisplayTest, AFramePresentedWhileHiddenIsOnTheScreenOnceShown) {
    cairo_surface_t* frame = MakeGreenFrameWithRedSquare();

    for (const bool desktopWindow : {false, true}) {
        SCOPED_TRACE(desktopWindow ? "desktop window" : "presenter");
        std::unique_ptr<IDesktopWindow> made;
        SDL_Window* window = nullptr;
        if (desktopWindow) {
            made = CreateDesktopWindow("held frame", {0, 0, 64, 48}, false);
            ASSERT_NE(made, nullptr) << SDL_GetError();
            window = reinterpret_cast<SDL_Window*>(made->GetHandle());
            made->Present(frame, {{0, 0, 64, 48}});
            made->Show();
        } else {
            window = SDL_CreateWindow("held frame", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
            ASSERT_NE(window, nullptr) << SDL_GetError();
            SdlPresenter presenter(window);
            presenter.Present(frame, {{0, 0, 64, 48}});
            EXPECT_TRUE(presenter.HoldsFrame());
            SDL_ShowWindow(window);
            presenter.ShowHeld();
            EXPECT_FALSE(presenter.HoldsFrame());
        }
        struct Probe {
            int32_t x;
            int32_t y;
            uint32_t rgb;
        };
        for (const Probe& probe : {Probe{2, 3, 0x00FF00}, Probe{31, 21, 0xFF0000}, Probe{63, 47, 0x00FF00}}) {
            uint32_t shown = 0;
            ASSERT_TRUE(TestSupport::ReadX11WindowPixel(window, probe.x, probe.y, shown));
            EXPECT_EQ(shown, probe.rgb) << probe.x << ", " << probe.y;
        }
        if (!desktopWindow) {
            SDL_DestroyWindow(window);
        }
    }
    cairo_surface_destroy(frame);
}

// What reaches the X server, for each way a frame comes (copied from a frame of its own, or drawn
// in the window surface) and each size of update: a small one goes straight over the X connection,
// a large one through SDL. Each must put exactly its rectangles on the screen.
TEST_F(SdlPresenterOnDisplayTest, SmallAndLargeUpdatesPutTheirRectanglesOnTheScreen) {
    // Larger than the updates that go straight to the server.
    constexpr int32_t kWidth = 240;
    constexpr int32_t kHeight = 160;
    SDL_Window* window = SDL_CreateWindow("updates", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_ShowWindow(window);
    struct Case {
        const char* name;
        bool inPlace;
        QV::RectT<int32_t> update;
    };
    const Case cases[] = {
        {"small, copied", false, {30, 20, 6, 5}},
        {"small, drawn in place", true, {30, 20, 6, 5}},
        {"large, copied", false, {0, 0, kWidth, kHeight}},
        {"large, drawn in place", true, {0, 0, kWidth, kHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlPresenter presenter(window);
        // The whole window in one colour first, then the case's update in red over a frame of
        // another colour: only the update may show it.
        cairo_surface_t* frame = nullptr;
        const IRenderPresenter::FrameBuffer pixels = presenter.GetFrameBuffer();
        if (c.inPlace) {
            ASSERT_NE(pixels.pixels, nullptr) << "the window surface is not 32-bit XRGB or ARGB";
            frame = cairo_image_surface_create_for_data(pixels.pixels, CAIRO_FORMAT_ARGB32, pixels.width,
                                                        pixels.height, pixels.stride);
        } else {
            frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        }
        // Blue and cyan in turn, so that no case finds its colour left by the one before.
        const bool cyan = (&c - cases) % 2 == 1;
        const uint32_t background = cyan ? 0x00FFFF : 0x0000FF;
        cairo_t* cr = cairo_create(frame);
        cairo_set_source_rgb(cr, 0, cyan ? 1 : 0, 1);
        cairo_paint(cr);
        cairo_surface_flush(frame);
        presenter.Present(frame, {{0, 0, kWidth, kHeight}});
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(frame);
        presenter.Present(frame, {c.update});
        EXPECT_EQ(presenter.GetLastCopiedPixels(), static_cast<int64_t>(c.update.width) * c.update.height);
        cairo_surface_destroy(frame);

        const QV::RectT<int32_t>& u = c.update;
        struct Probe {
            int32_t x;
            int32_t y;
            bool inside;
        };
        const Probe probes[] = {
            {u.x, u.y, true},
            {u.x + u.width - 1, u.y + u.height - 1, true},
            {u.x - 1, u.y, false},
            {u.x + u.width, u.y + u.height - 1, false},
            {u.x, u.y + u.height, false},
            {kWidth - 1, kHeight - 1, u.width == kWidth},
        };
        for (const Probe& probe : probes) {
            if (probe.x < 0 || probe.y < 0 || probe.x >= kWidth || probe.y >= kHeight) {
                continue;
            }
            uint32_t shown = 0;
            ASSERT_TRUE(TestSupport::ReadX11WindowPixel(window, probe.x, probe.y, shown));
            EXPECT_EQ(shown, probe.inside ? 0xFF0000u : background) << probe.x << ", " << probe.y;
        }
    }
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace Platform
