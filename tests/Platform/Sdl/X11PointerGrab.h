#pragma once

namespace TestSupport {

// Asks the X server, over a connection of its own (another client), to grab the pointer, and lets
// it go again at once: 1 when the grab succeeded, 0 when another client holds the pointer, -1 when
// the display named by DISPLAY cannot be opened. Kept apart from the tests because Xlib's macros
// clash with GoogleTest's names.
int GrabPointerAsAnotherClient();

}  // namespace TestSupport
