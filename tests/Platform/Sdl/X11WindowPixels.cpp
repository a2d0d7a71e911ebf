/*
 * Reads one pixel of an SDL window straight from the X server, through the Xlib display and window
 * handles that SDL reports for it.
 */
#include "Platform/Sdl/X11WindowPixels.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TestSupport {

bool ReadX11WindowPixel(SDL_Window* window, int32_t x, int32_t y, uint32_t& rgb) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in before it is called.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    // Only the low 24 bits are kept, the RGB value the callers compare against.
    rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

}  // namespace TestSupport
