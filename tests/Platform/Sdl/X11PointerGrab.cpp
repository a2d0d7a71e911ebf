/*
 * Tests whether another client holds the pointer, using an Xlib connection of its own that is
 * closed again before returning.
 */
#include "Platform/Sdl/X11PointerGrab.h"

#include <X11/Xlib.h>

namespace TestSupport {

int GrabPointerAsAnotherClient() {
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        return -1;
    }
    // Grabs on the root window for button presses only, without confining the pointer or changing
    // the cursor.
    const int result = XGrabPointer(connection, DefaultRootWindow(connection), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(connection, CurrentTime);
    }
    // Waits until the server has handled the grab and the ungrab before the connection closes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return result == GrabSuccess ? 1 : 0;
}

}  // namespace TestSupport
