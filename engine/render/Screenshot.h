#pragma once
// Off-screen pictures of the scene, with no display needed.

#include <filesystem>

namespace host {

class Runtime;

// Draws the runtime's current scene from Camera::Foremost(), with the queued Overlay shapes on
// top, into a width x height picture and writes it as a PNG (opaque RGB(A), top row first).
// Nothing is ticked: the picture shows the scene as it stands.
//
// When a GL context is current (the window is running) it draws into a framebuffer object of
// that context. Otherwise it makes a hidden window with its own GL 3.3 core context for the call:
// on SDL's "offscreen" video driver (EGL, software GL) when SDL_VIDEODRIVER is unset and there is
// no DISPLAY or WAYLAND_DISPLAY, else on the default driver, falling back to "offscreen".
// Screen reads width x height while it draws and its previous size afterwards.
// False, with the reason logged, when the size is outside 1..8192, no context can be made, or the
// file cannot be written.
[[nodiscard]] bool RenderScreenshot(Runtime& runtime, const std::filesystem::path& path, int width, int height);

}  // namespace host
