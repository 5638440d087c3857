/*
 * Gives the viewer a real window backend and a GL view made on it, and returns the viewer's exit
 * status.
 */
#include "platform/window/gl/gl_view.hpp"
#include "platform/window/window.hpp"
#include "programs/orbvue/orbvue.hpp"

int main(int argc, char** argv) {
    orbvue::Host host;
    host.window_backend = platform::window::make_window_backend;
    host.gl_view = [](platform::Backend& b, int, int) { return platform::window::make_gl_view(b); };
    return orbvue::ORBVUE(argc, argv, host);
}
