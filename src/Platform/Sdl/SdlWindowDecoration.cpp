/*
 * Gives the desktop layer what SDL lacks for its windows: setting an icon, letting the window
 * manager place a window, mapping one and reading its X window id. Each function takes the handle
 * as an SDL_Window pointer in an intptr_t, as SdlDesktopWindow::GetHandle gives it. The X
 * functions first find the X window through GetX11Window, and give false or 0 where the build has
 * no X11 driver or the window belongs to another driver.
 */
#include "Platform/Desktop/Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "Platform/Graphics/PixelImage.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace Platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X display and window of an SDL window; false for none or one of another video driver.
bool GetX11Window(intptr_t handle, SDL_SysWMinfo& info) {
    SDL_Window* window = reinterpret_cast<SDL_Window*>(handle);
    // SDL_GetWindowWMInfo needs the version field set to the compiled SDL version before the call.
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

}  // namespace
#endif

bool SetWindowIcon(intptr_t handle, PixelImage* image) {
    SDL_Window* window = reinterpret_cast<SDL_Window*>(handle);
    if (window == nullptr || image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        return false;
    }
    // The store's straight 0xAARRGGBB rows are SDL's ARGB8888 as they stand; SDL copies them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image->GetRow(0), image->GetWidth(), image->GetHeight(), 32,
                                           image->GetPitch(), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return false;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

bool LetWindowManagerPlace(intptr_t handle) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!GetX11Window(handle, info)) {
        return false;
    }
    Display* display = info.info.x11.display;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return false;
    }
    long supplied = 0;
    bool changed = false;
    // Clearing both flags leaves the position to the window manager; true only when one was set,
    // so a second call gives false.
    if (XGetWMNormalHints(display, info.info.x11.window, hints, &supplied) != 0 &&
        (hints->flags & (USPosition | PPosition)) != 0) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(display, info.info.x11.window, hints);
        // Flushed at once, where RequestWindowMap leaves its request for the next flush.
        XFlush(display);
        changed = true;
    }
    XFree(hints);
    return changed;
#else
    (void)handle;
    return false;
#endif
}

bool RequestWindowMap(intptr_t handle) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!GetX11Window(handle, info)) {
        return false;
    }
    // Not flushed: the next request that flushes takes it along.
    XMapRaised(info.info.x11.display, info.info.x11.window);
    // True means only that the request is queued: Show then pushes held frames so they go in the
    // same batch.
    return true;
#else
    (void)handle;
    return false;
#endif
}

uint64_t GetX11WindowId(intptr_t handle) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (GetX11Window(handle, info)) {
        return static_cast<uint64_t>(info.info.x11.window);
    }
#else
    (void)handle;
#endif
    return 0;
}

}  // namespace Platform
