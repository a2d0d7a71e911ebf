#pragma once

#include <SDL.h>

#include <cstdint>

namespace Platform {

// Puts rectangles of a window surface's pixels on an SDL window's X11 window over SDL's own
// connection and only flushes them: the server shows them as soon as it reads them, and the
// program goes on without waiting for its answer. SDL's own update waits for the server after
// every update (it must, for the shared memory it puts the image through), one round trip and
// one wake-up more per frame, which a blinking caret pays two or three times a second. Meant for
// small updates, where sending the pixels costs less than the wait. Nothing is held: the display
// and window are asked of SDL at each push, the image only wraps the pixels for the call.
// User-interface thread only.
class X11SurfacePush {
public:
    // Finds whether the window is an X11 window of the default screen's depth whose pixels are 32
    // bits, as a 32-bit window surface has them (one round trip to the server); its visual is
    // kept for the pushes.
    explicit X11SurfacePush(SDL_Window* window);

    bool IsUsable() const { return mUsable; }

    // The rectangles of pixels (width x height, rows pitch bytes apart, 32-bit XRGB or ARGB as
    // the window surface keeps them) to the same places in the window, then flushed. False, with
    // nothing sent, when it cannot (not usable, or the image cannot be made).
    bool Push(void* pixels, int32_t width, int32_t height, int32_t pitch, const SDL_Rect* rects, int count);

private:
    SDL_Window* mWindow;
    bool mUsable = false;
    // The window's visual (Xlib's, kept opaque here) and depth.
    void* mVisual = nullptr;
    int mDepth = 0;
};

}  // namespace Platform
