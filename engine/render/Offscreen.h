#pragma once
// Drawing with no window on screen: a GL 3.3 core context of its own, and framebuffer objects to
// draw into and read back. Screenshots and the render benchmark share them, so both measure and
// show the same path.

#include <memory>

namespace host {

// A hidden window with a current GL 3.3 core context, for as long as it lives. On SDL's
// "offscreen" video driver (EGL, software GL) when SDL_VIDEODRIVER is unset and there is no
// DISPLAY or WAYLAND_DISPLAY, else on the default driver, falling back to "offscreen".
class OffscreenContext {
 public:
  OffscreenContext();
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // False (logged) when no video driver starts or no context can be made.
  [[nodiscard]] bool Open();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A colour + depth framebuffer object of the current context, bound while it lives; the
// previous binding comes back with its end.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  bool complete() const { return complete_; }

 private:
  int previous_ = 0;
  unsigned fbo_ = 0;
  unsigned buffers_[2] = {0, 0};
  bool complete_ = false;
};

}  // namespace host
