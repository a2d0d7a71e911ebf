#pragma once

#include <SDL.h>

#include <cstdint>

namespace TestSupport {

// The colour (0xRRGGBB) of a pixel of an SDL window as the X server has it on the screen, read
// back from the server. False when the window is not an X11 window or the pixel cannot be read.
// Kept apart from the tests because Xlib's macros clash with GoogleTest's names.
bool ReadX11WindowPixel(SDL_Window* window, int32_t x, int32_t y, uint32_t& rgb);

}  // namespace TestSupport
