#pragma once
// A small HTTP server on 127.0.0.1 for the web view tests: a page, one with a script message, a
// missing page, and a record of the request targets it saw. It stops when it goes, or by itself
// after its lifetime, so a test that goes wrong cannot leave it running.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jibtest {

class LoopbackServer {
 public:
  static constexpr const char* kPage = "<html><head><title>Crane Safety</title></head><body>Hard hats on.</body></html>";
  // A page that posts kMessage to the game, as a desktop browser view runs it.
  static constexpr const char* kMessage = "hard hats on";
  static constexpr const char* kMessagePage =
      "<html><head><title>Crane Safety</title></head><body>Hard hats on."
      "<script>window.webkit.messageHandlers.lumbrix.postMessage('hard hats on')</script></body></html>";
  static constexpr const char* kMissing = "<html><body>No such page</body></html>";

  explicit LoopbackServer(std::chrono::seconds lifetime = std::chrono::seconds(60)) {
    server_.set_read_timeout(2, 0);
    server_.set_write_timeout(2, 0);
    server_.set_keep_alive_max_count(1);
    server_.Get(R"(/page.*)", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(kPage, "text/html");
    });
    server_.Get("/message.html", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(kMessagePage, "text/html");
    });
    server_.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.status = 404;
      res.set_content(kMissing, "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; connections wait in its backlog until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server whose loop has begun.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watchdog_ = std::thread([this, lifetime] {
      std::unique_lock<std::mutex> lock(mutex_);
      stopping_.wait_for(lock, lifetime, [this] { return done_; });
      lock.unlock();
      server_.stop();
    });
  }
  ~LoopbackServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    stopping_.notify_all();
    watchdog_.join();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }

  // Request targets as sent (still percent-encoded).
  std::vector<std::string> targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  void Record(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(req.target);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::thread watchdog_;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool done_ = false;
  std::vector<std::string> targets_;
};

// A loopback address on which nothing listens: a port the system just handed out and took back,
// so a connection there is refused at once.
inline std::string UnreachableUrl() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 9;  // discard: closed on a machine that runs no such service
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (s >= 0) ::close(s);
  return "http://127.0.0.1:" + std::to_string(port) + "/page.html";
}

// Runs step (a frame) until done() holds or the bound runs out; the short pause lets the server
// thread answer. The bound is a safety net, not a timing assumption.
inline bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done, int maxFrames = 5000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace jibtest
