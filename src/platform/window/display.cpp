// Kept apart from the backend: the X headers' macros (None, Expose, ...)
// would clash with the kit's names.
#include <X11/Xlib.h>

#include <cstdlib>

namespace platform::window {

bool display_available() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return false;
    ::Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    XCloseDisplay(x);
    return true;
}

}  // namespace platform::window
