#pragma once
// A real HTTP server on 127.0.0.1 (a free port) for tests: register handlers on http(), then
// Start(). It stops when the test drops it. A handler that plays a slow server calls
// HoldUntilReleased, which returns when the test ends (or after its bound), so no test waits on it.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace jibtest {

class LoopbackHttpServer {
 public:
  // One request per connection: a client's idle kept-alive connection would hold Stop() up for the
  // server's keep-alive timeout.
  LoopbackHttpServer() { server_.set_keep_alive_max_count(1); }
  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& http() { return server_; }

  // Binds a free loopback port and serves on a thread of its own; returns once the accept loop
  // runs (stop() before that point would be lost).
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0) << "no loopback port could be bound";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(server_.is_running()) << "the loopback server did not start";
  }

  void Stop() {
    Release();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // For handlers: blocks until Release() (the test's end) or bound, whichever comes first.
  void HoldUntilReleased(std::chrono::seconds bound = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, bound, [this] { return isReleased_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      isReleased_ = true;
    }
    released_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

}  // namespace jibtest
