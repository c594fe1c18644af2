#pragma once
// Render tests run with no display: SDL's offscreen video driver over EGL with software GL.

#include <string>

namespace rendertest {

// Points SDL at the offscreen driver and pins llvmpipe for steadier pictures. Before any SDL use.
void UseOffscreenVideo();
// True when an OpenGL 3.3 core context can be made off-screen; otherwise why not.
bool OffscreenGlAvailable(std::string& why);

}  // namespace rendertest
