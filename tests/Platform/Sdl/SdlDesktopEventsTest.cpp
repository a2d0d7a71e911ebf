/*
 * Runs the SDL desktop event source on SDL's offscreen video driver and checks that button events
 * pushed into SDL's queue come out of Poll in order, with a wake reported as an empty event and
 * SDL's poll sentinel left out. The fixture starts video and creates the event source in SetUp,
 * then in TearDown releases the source before StopVideo and puts SDL_VIDEODRIVER back as it was.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Desktop/DesktopWindow.h"
#include "Platform/Sdl/SdlVideo.h"

namespace Platform {
namespace {

class SdlDesktopEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("SDL_VIDEODRIVER");
        mHadDriver = before != nullptr;
        mDriver = mHadDriver ? before : "";
        // Set before StartVideo so that it picks the offscreen driver; any earlier value is
        // restored in TearDown.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string display;
        std::string reason;
        ASSERT_EQ(StartVideo(display, reason), VideoStart::kStarted) << reason;
        mEvents = CreateDesktopEvents();
    }
    void TearDown() override {
        // Released while video is still started, before StopVideo.
        mEvents.reset();
        StopVideo();
        if (mHadDriver) {
            setenv("SDL_VIDEODRIVER", mDriver.c_str(), 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
    }

    static void PushButton(Uint32 type, Sint32 x) {
        SDL_Event event{};
        event.type = type;
        // The window id 7 is what the last check in the test expects to come back.
        event.button.windowID = 7;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // What the polls give until one reports nothing twice in a row.
    std::vector<WindowEvent> PollAll() {
        std::vector<WindowEvent> taken;
        WindowEvent event;
        // A single empty poll does not end the run: only two in a row do, and any event in between
        // sets the count back to zero.
        for (int empty = 0; empty < 2;) {
            if (mEvents->Poll(event)) {
                taken.push_back(event);
                empty = 0;
            } else {
                ++empty;
            }
        }
        return taken;
    }

    std::unique_ptr<IDesktopEvents> mEvents;
    bool mHadDriver = false;
    std::string mDriver;
};

// Queued input comes out whole and in order, around a wake and the end-of-poll marks SDL's own
// waits queue; input queued after a run has been taken is not left behind.
TEST_F(SdlDesktopEventsTest, QueuedEventsComeOutInOrderWithoutSdlsPollMarks) {
    // Drains whatever video start-up left queued, so that only the pushed events are counted
    // below.
    PollAll();
    // A zero wait comes before the pushes, so the sentinel and the wake are queued after a wait
    // has already run.
    mEvents->Wait(0);
    PushButton(SDL_MOUSEBUTTONDOWN, 11);
    SDL_Event mark{};
    mark.type = SDL_POLLSENTINEL;
    ASSERT_EQ(SDL_PushEvent(&mark), 1);
    WakeDesktopEvents();
    PushButton(SDL_MOUSEBUTTONUP, 12);

    const std::vector<WindowEvent> first = PollAll();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].type, WindowEvent::kButtonDown);
    EXPECT_EQ(first[0].x, 11);
    EXPECT_EQ(first[1].type, WindowEvent::kNone);  // the wake
    EXPECT_EQ(first[2].type, WindowEvent::kButtonUp);
    EXPECT_EQ(first[2].x, 12);

    PushButton(SDL_MOUSEBUTTONDOWN, 13);
    // A button pushed after the run was drained must still come out on the next poll, with its
    // window id intact.
    const std::vector<WindowEvent> later = PollAll();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].type, WindowEvent::kButtonDown);
    EXPECT_EQ(later[0].windowId, 7u);
}

}  // namespace
}  // namespace Platform
