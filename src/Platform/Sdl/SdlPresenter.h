#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Graphics/RenderPresenter.h"
#include "Platform/Sdl/X11SurfacePush.h"

namespace Platform {

// Shows a window's frames in its SDL window through the software window surface: only the
// rectangles it is given are pushed to the screen, copied from the frame unless the frame was
// drawn in the surface itself (GetFrameBuffer gives it when it is XRGB or ARGB of 32 bits and
// needs no lock). Needs the
// framebuffer acceleration hint "0" before the window is made (SetSoftwareSurfaceHint). The
// window must outlive the presenter. A hidden window's frames are drawn or copied as usual but
// held back from the screen, which drops what an unmapped window is given: ShowHeld pushes them
// once the window is shown, so it appears with its frame instead of empty. Small updates of an
// X11 window are put on the X connection without waiting for the server (X11SurfacePush).
// User-interface thread only.
class SdlPresenter : public IRenderPresenter {
public:
    explicit SdlPresenter(SDL_Window* window) : mWindow(window) {}

    // Sets SDL's framebuffer acceleration hint to "0": windows made afterwards have a plain
    // software surface.
    static void SetSoftwareSurfaceHint();

    // Each rectangle, clipped to the frame and the window surface, is copied; the copied ones
    // are then updated on the screen in one call. Empty rectangles are passed over.
    void Present(cairo_surface_t* frame, const std::vector<QV::RectT<int32_t>>& rects) override;
    FrameBuffer GetFrameBuffer() override;
    // The rectangles presented while the window was hidden, pushed to the screen now that it is
    // shown (nothing while it is still hidden).
    void ShowHeld();
    // The rectangles presented while the window was hidden, pushed to the screen whatever the
    // window's state and still held for ShowHeld (the window is being mapped).
    void PushHeld();
    // Whether rectangles presented while the window was hidden wait for ShowHeld.
    bool HoldsFrame() const { return !mHeld.empty(); }

    SDL_Window* GetWindow() const { return mWindow; }
    // Pixels the last Present put on the screen, copied or drawn in place (what tests and
    // benchmarks look at).
    int64_t GetLastCopiedPixels() const { return mLastCopiedPixels; }

private:
    // Beyond this many held rectangles, their bounds are held instead.
    static constexpr size_t kMaxHeldRects = 64;
    // Updates of up to this many pixels (96 KiB) on an X11 window are put on its connection and
    // flushed, without SDL's wait for the server: a caret, a pair of tab buttons, a line of text.
    // Under Xvfb such a push returns in half the time of SDL's update and costs the server no more;
    // past about 35000 pixels the server's copy from the connection costs more than the wait, so
    // larger updates go through SDL's shared memory.
    static constexpr int64_t kMaxPushedPixels = 24576;

    // The updated rectangles to the screen, or held while the window is hidden. pixels are the
    // window surface's (width x height, rows pitch bytes apart) when they are 32 bits a pixel and
    // need no lock, else null.
    void PushUpdated(const void* pixels, int32_t width, int32_t height, int32_t pitch);
    // Whether updates of a surface of that size may go straight to the X11 window.
    bool PushesItself(int32_t width, int32_t height);
    bool IsWindowShown() const;

    SDL_Window* mWindow;
    std::vector<SDL_Rect> mUpdated;
    std::vector<SDL_Rect> mHeld;
    // The surface GetFrameBuffer gave last: SDL may free it when the window's size changes, so
    // only its pixels' address is compared, never read, before GetFrameBuffer asks again.
    const void* mGivenPixels = nullptr;
    // The surface whose memory was last made present (compared, never read), and its size.
    const void* mPreparedPixels = nullptr;
    size_t mPreparedBytes = 0;
    int64_t mLastCopiedPixels = 0;
    // Made at the first update that is shown.
    std::unique_ptr<X11SurfacePush> mPush;
};

}  // namespace Platform
