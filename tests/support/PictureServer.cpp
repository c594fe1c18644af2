/*
 * Runs a small HTTP server on one thread and a watchdog on another, both started by the
 * constructor once the routes are in place. Handlers run on the server's own threads and share the
 * pictures, the gate and the request log with the test under mutex_. changed_ wakes the gated
 * handler when the gate opens, and wakes both it and the watchdog when stopping_ is set. Only the
 * watchdog stops the server, so deadline and destructor take the same way out.
 */
#include "tests/support/PictureServer.h"

#include <utility>

// The writer's functions stay local to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace adtest {

std::string MakePng(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> rgb;
  for (int i = 0; i < width * height; ++i) {
    rgb.push_back(r);
    rgb.push_back(g);
    rgb.push_back(b);
  }
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3);
  return png;
}

PictureServer::PictureServer(std::chrono::seconds lifetime) {
  server_.set_read_timeout(2, 0);
  server_.set_write_timeout(2, 0);
  server_.set_keep_alive_max_count(1);
  // httplib tries routes in the order they were added, so the fixed paths come before the general
  // pattern below, which would match /gated.png and /missing.png too.
  server_.Get(R"(/gated\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    // Note locks mutex_ itself, so it has to run before the handler takes the lock; it also lets a
    // test see the request while the reply still waits.
    Note(req.path);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return gateOpen_ || stopping_; });
    res.set_content(gated_, "image/png");
  });
  server_.Get("/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
    Note(req.path);
    res.status = 404;
    res.set_content("no such picture", "text/plain");
  });
  server_.Get("/page.html", [this](const httplib::Request& req, httplib::Response& res) {
    Note(req.path);
    res.set_content("<html><body>Not a picture</body></html>", "text/html");
  });
  server_.Get(R"(/[a-z0-9-]+\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    Note(req.path);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = pictures_.find(req.path);
    if (it == pictures_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "image/png");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // A test that hangs must not leave a server behind: it stops itself when its time is up.
  watchdog_ = std::thread([this, lifetime] {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, lifetime, [this] { return stopping_; });
    stopping_ = true;
    changed_.notify_all();
    // Handlers need mutex_ to finish, so it is released before the stop.
    lock.unlock();
    server_.stop();
  });
}

PictureServer::~PictureServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The watchdog is joined first because its stop is what makes the listening thread return.
  watchdog_.join();
  thread_.join();
}

void PictureServer::Serve(const std::string& path, std::string png) {
  std::lock_guard<std::mutex> lock(mutex_);
  pictures_[path] = std::move(png);
}

void PictureServer::ServeGated(std::string png) {
  std::lock_guard<std::mutex> lock(mutex_);
  gated_ = std::move(png);
}

void PictureServer::OpenGate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gateOpen_ = true;
  }
  changed_.notify_all();
}

std::vector<std::string> PictureServer::paths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paths_;
}

void PictureServer::Note(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  paths_.push_back(path);
}

}  // namespace adtest
