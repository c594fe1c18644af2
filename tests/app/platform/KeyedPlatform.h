#pragma once
// A platform on 127.0.0.1 for the delivery tests that behaves as a platform with delivery keys
// does: a request whose Idempotency-Key it has seen is a repeat, answered with the first reply and
// taken no further. It binds its port when made and answers only from Serve(), so a test may fork
// children that talk to it before any thread of it runs. One request can be held (its reply waits
// until ReleaseHeld or a bound), to play a slow platform for a kill or a client's time-out.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platformtest {

struct Request {
  std::string key;
  std::string player;  // Player-Id, percent-decoded
  std::string body;
  bool repeat = false;  // its key was seen before
  bool forged = false;  // an X-Forged header arrived (a player id that broke out of its header)
};

class KeyedPlatform {
 public:
  KeyedPlatform() {
    server_.set_keep_alive_max_count(1);
    server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) { Take(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
  }
  ~KeyedPlatform() {
    ReleaseHeld();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  KeyedPlatform(const KeyedPlatform&) = delete;
  KeyedPlatform& operator=(const KeyedPlatform&) = delete;

  void Serve() {
    ASSERT_GT(port_, 0) << "no loopback port could be bound";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(server_.is_running());
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }

  // First deliveries are answered by reply(body) (default: 200, no body).
  void Reply(std::function<void(const std::string& body, httplib::Response&)> reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // Holds the reply to request number index (from 0), which is taken as usual first.
  void Hold(std::size_t index) {
    std::lock_guard lock(mutex_);
    holdIndex_ = index;
    released_ = false;
  }
  void ReleaseHeld() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // Every handler's pause, for runs that should overlap.
  void Pause(std::chrono::milliseconds pause) {
    std::lock_guard lock(mutex_);
    pause_ = pause;
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests whose handlers have returned (their replies are on the way).
  std::size_t answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
  }
  // Waits until n requests have arrived (and, with answered, been answered). Bounded.
  bool WaitFor(std::size_t n, bool answered = false) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return (answered ? answered_ : requests_.size()) >= n; });
  }

 private:
  void Take(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    Request r{req.get_header_value("Idempotency-Key"), httplib::detail::decode_url(req.get_header_value("Player-Id"), false),
              req.body, false, req.has_header("X-Forged")};
    const std::size_t index = requests_.size();
    if (const auto first = firstReply_.find(r.key); !r.key.empty() && first != firstReply_.end()) {
      r.repeat = true;
      res.status = first->second.first;
      res.set_content(first->second.second, "application/json");
    } else {
      res.status = 200;
      if (reply_) reply_(req.body, res);
      if (!r.key.empty()) firstReply_[r.key] = {res.status, res.body};
    }
    requests_.push_back(std::move(r));
    changed_.notify_all();
    if (index == holdIndex_) changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
    if (pause_.count() > 0) {
      lock.unlock();
      std::this_thread::sleep_for(pause_);
      lock.lock();
    }
    ++answered_;
    changed_.notify_all();
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void(const std::string&, httplib::Response&)> reply_;
  std::map<std::string, std::pair<int, std::string>> firstReply_;
  std::vector<Request> requests_;
  std::size_t answered_ = 0;
  std::size_t holdIndex_ = static_cast<std::size_t>(-1);
  bool released_ = false;
  std::chrono::milliseconds pause_{0};
};

}  // namespace platformtest
