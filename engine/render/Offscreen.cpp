/*
 * Gives drawing code a GL context from a hidden window, and a framebuffer of any size to draw
 * into. Opening starts SDL video first and then the window, and a window that fails gets one more
 * try on the "offscreen" driver. A target needs a current context from its construction to its
 * destruction, since both make GL calls.
 */
#include "engine/render/Offscreen.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlWindow.h"

namespace host {
namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// SDL video for the length of one picture, on a driver that can give a context with no display.
class VideoSession {
 public:
  VideoSession() {
    // With SDL_MAIN_HANDLED defined, SDL's own main wrapper is not used, so SDL has to be told
    // that start-up is done before it is initialised.
    SDL_SetMainReady();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
      ok_ = Start(nullptr);
    } else if (!HasDisplay()) {
      ok_ = Start("offscreen");
    } else {
      ok_ = Start(nullptr) || Start("offscreen");
    }
  }
  ~VideoSession() { Stop(); }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool ok() const { return ok_; }
  // The default driver worked for SDL but gave no context: try again off-screen.
  bool RetryOffscreen() {
    // forced_ is still set when the running session was started with a named driver, so a second
    // try would only repeat the first.
    if (forced_) return false;
    Stop();
    ok_ = Start("offscreen");
    return ok_;
  }

 private:
  bool Start(const char* driver) {
    forced_ = driver != nullptr;
    if (driver) {
      const char* previous = SDL_GetHint(SDL_HINT_VIDEODRIVER);
      // Copied into a string because the pointer SDL returns may not outlive the SDL_SetHint
      // below.
      previousHint_ = previous ? std::optional<std::string>(previous) : std::nullopt;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      started_ = true;
      return true;
    }
    log::Warning("SDL video ({} driver) did not start: {}", driver ? driver : "default", SDL_GetError());
    RestoreHint();
    return false;
  }
  void Stop() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_ = false;
    // The hint is put back only after the subsystem has quit, so it stays in force for the whole
    // session; after a failed start, Start puts it back itself.
    RestoreHint();
  }
  void RestoreHint() {
    if (!forced_) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, previousHint_ ? previousHint_->c_str() : nullptr);
    forced_ = false;
  }

  bool ok_ = false;
  bool started_ = false;
  bool forced_ = false;
  std::optional<std::string> previousHint_;
};

}  // namespace

// The order of the members matters: they are destroyed in reverse, so the window and its context
// go before the video subsystem they run on.
struct OffscreenContext::State {
  VideoSession video;
  GlWindow window;
};

OffscreenContext::OffscreenContext() = default;
OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::Open() {
  // An earlier context is torn down before the new session starts, so its hint is restored before
  // the new one reads it. The new state stays local until the window is open, so a failed Open
  // leaves state_ empty.
  state_.reset();
  auto state = std::make_unique<State>();
  if (!state->video.ok()) {
    log::Error("No video driver could start for off-screen drawing");
    return false;
  }
  GlWindowSettings settings;
  settings.title = "Jibstack off-screen";
  settings.width = 64;  // drawn into framebuffer objects of the full size; the window only hosts the context
  settings.height = 64;
  settings.hidden = true;
  settings.resizable = false;
  bool open = state->window.Open(settings);
  if (!open && state->video.RetryOffscreen()) open = state->window.Open(settings);
  if (!open) return false;
  state_ = std::move(state);
  return true;
}

// Leaves the new framebuffer bound. Targets that overlap must end in reverse order, because each
// one rebinds whatever it found bound. Callers learn from complete() whether the framebuffer can
// be drawn into.
OffscreenTarget::OffscreenTarget(int width, int height) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(2, buffers_);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

OffscreenTarget::~OffscreenTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
  glDeleteRenderbuffers(2, buffers_);
  glDeleteFramebuffers(1, &fbo_);
}

}  // namespace host
