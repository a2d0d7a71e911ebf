#include "Platform/Sdl/X11SurfacePush.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace Platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool GetX11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr;
}

}  // namespace
#endif

X11SurfacePush::X11SurfacePush(SDL_Window* window) : mWindow(window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!GetX11Info(window, info)) {
        return;
    }
    // The screen's default graphics context serves windows of the screen's depth, so there is
    // no context of our own to keep and free; a window of another depth keeps SDL's path.
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 ||
        attributes.screen != DefaultScreenOfDisplay(display) ||
        attributes.depth != DefaultDepth(display, DefaultScreen(display))) {
        return;
    }
    mVisual = attributes.visual;
    mDepth = attributes.depth;
    // One 32-bit pixel per pixel of a depth-24 or depth-32 window, as the surface has it.
    int formats = 0;
    XPixmapFormatValues* values = XListPixmapFormats(display, &formats);
    for (int i = 0; i < formats; ++i) {
        if (values[i].depth == attributes.depth && values[i].bits_per_pixel == 32) {
            mUsable = attributes.depth == 24 || attributes.depth == 32;
        }
    }
    if (values != nullptr) {
        XFree(values);
    }
#endif
}

bool X11SurfacePush::Push(void* pixels, int32_t width, int32_t height, int32_t pitch, const SDL_Rect* rects,
                          int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!mUsable || pixels == nullptr || width <= 0 || height <= 0 || !GetX11Info(mWindow, info)) {
        return false;
    }
    Display* display = info.info.x11.display;
    const int screen = DefaultScreen(display);
    XImage* image = XCreateImage(display, static_cast<Visual*>(mVisual), static_cast<unsigned>(mDepth),
                                 ZPixmap, 0, static_cast<char*>(pixels), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, pitch);
    if (image == nullptr) {
        return false;
    }
    // The pixels are in this machine's order; Xlib turns them round for a server of the other.
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    const bool fits = image->bits_per_pixel == 32;
    if (fits) {
        for (int i = 0; i < count; ++i) {
            XPutImage(display, info.info.x11.window, DefaultGC(display, screen), image, rects[i].x,
                      rects[i].y, rects[i].x, rects[i].y, static_cast<unsigned>(rects[i].w),
                      static_cast<unsigned>(rects[i].h));
        }
        XFlush(display);
    }
    // The pixels are the surface's, not the image's.
    image->data = nullptr;
    XDestroyImage(image);
    return fits;
#else
    (void)pixels;
    (void)width;
    (void)height;
    (void)pitch;
    (void)rects;
    (void)count;
    return false;
#endif
}

}  // namespace Platform
