#pragma once
// The window front end: the runtime's frames in an SDL window (engine/render/Window.h), each
// handed to App::Frame before it is ticked with the real frame time.

#include "app/FrontEnd.h"
#include "engine/render/Window.h"

class WindowFrontEnd final : public FrontEnd {
 public:
  explicit WindowFrontEnd(host::WindowOptions options) : options_(std::move(options)) {}
  int Run(App& app) override;
  std::int64_t framesRun() const override { return ran_; }
  bool hasWindow() const override { return true; }

  // Pages of the player platform open in a browser view kept over the game window.
  static void InstallWebView();

 private:
  host::WindowOptions options_;
  std::int64_t ran_ = 0;
};
