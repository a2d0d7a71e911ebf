#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Platform/Sdl/X11PointerGrab.h"
#include "RIZozivirod/Application/Windows/OSWindow.h"
#include "RIZozivirod/ControlBase/Control.h"
#include "RIZozivirod/Renderer/Renderer.h"
#include "UITestSupport/ControlTestFixture.h"
#include "UITestSupport/NullWindowOwner.h"
#include "UITestSupport/SdlOffscreen.h"

namespace QV {
namespace {

class X11PointerGrabTest : public ControlTestFixture {
protected:
    // Hands SDL's events to their windows until the condition holds; false when it did not within a
    // limit far above what it takes.
    static bool PumpUntil(const std::function<bool()>& condition) {
        const uint32_t start = SDL_GetTicks();
        while (!condition()) {
            if (SDL_GetTicks() - start > 10000) {
                return false;
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 20) != 0) {
                DispatchSdlEvent(event);
            }
        }
        return true;
    }
    static bool Xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments).c_str()) == 0;
    }
};

// A click in the window grabs the pointer while the button is down (the window follows a drag
// wherever it goes) and lets go of it with the release: without a window manager, a grab held on
// would keep every other window from being clicked. The desktop is asked only once the loop has
// nothing left to paint, so the press's frame does not wait for the server.
TEST_F(X11PointerGrabTest, AfterAClickAndReleaseAnotherClientCanGrabThePointer) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "No X display: run it under tests/run-under-xvfb.sh (starts Xvfb).";
    }
    if (std::system("command -v xdotool > /dev/null") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    ScopedSdlOffscreen sdl("x11");
    if (!sdl.Ok()) {
        GTEST_SKIP() << "SDL cannot open the X display " << display << ": " << SDL_GetError();
    }
    LoadSkin(R"(<Skin Name="Default"><SubControl Class="Framework.Panel" Name="Main">
                  <SubControl Class="Test.Control" Name="Target" XSizeAbs="200" YSizeAbs="80"/>
                </SubControl></Skin>)");
    ::TestSupport::NullWindowOwner owner;
    // As in the program: the window's own capture is the only one.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    {
        OSWindow window(&owner, u"Skylet pointer grab", {40, 30, 200, 80});
        ASSERT_TRUE(window.IsCreated()) << SDL_GetError();
        ASSERT_EQ(window.Initialize(kRendererGDI), S_OK);
        const RCPtr<LControl> main = Create(u"Main");
        ASSERT_TRUE(main);
        window.GetRootWindow()->SetRootControl(main);
        window.Show(kShowNormal);
        SDL_Window* sdlWindow = SdlWindowOf(window);
        ASSERT_TRUE(PumpUntil([&] { return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0; }));
        SDL_SetWindowInputFocus(sdlWindow);
        ASSERT_TRUE(PumpUntil([&] { return SDL_GetKeyboardFocus() == sdlWindow; }))
            << "the window never had the keyboard";
        PointT<int32_t> point{100, 40};
        window.ClientToScreen(point);
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y)));
        ASSERT_TRUE(PumpUntil([&] { return SDL_GetMouseFocus() == sdlWindow; }));

        const auto desktopCaptures = [&] {
            return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MOUSE_CAPTURE) != 0;
        };
        ASSERT_TRUE(Xdotool("mousedown 1"));
        ASSERT_TRUE(PumpUntil([&] { return window.GetMouseButtons() == 1; }));
        EXPECT_TRUE(window.HasOSCapture());
        EXPECT_FALSE(desktopCaptures()) << "asked before the press's frame";
        while (OSWindow::PaintOneDueWindow()) {
        }
        EXPECT_TRUE(desktopCaptures());
        EXPECT_EQ(::TestSupport::GrabPointerAsAnotherClient(), 0)
            << "the button is down: the window has the pointer";

        ASSERT_TRUE(Xdotool("mouseup 1"));
        ASSERT_TRUE(PumpUntil([&] { return window.GetMouseButtons() == 0; }));
        EXPECT_FALSE(window.HasOSCapture());
        while (OSWindow::PaintOneDueWindow()) {
        }
        EXPECT_FALSE(desktopCaptures());
        EXPECT_EQ(::TestSupport::GrabPointerAsAnotherClient(), 1)
            << "released over the window, the pointer is free";
        EXPECT_EQ(window.GetRootWindow()->GetCaptureControl(), nullptr);
    }
    SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
}

}  // namespace
}  // namespace QV
