#pragma once
// An HTTP server on 127.0.0.1 for the ad picture tests. It serves PNG pictures by path, a 404,
// a page that is no picture, and a gated picture whose reply waits until the test opens the gate
// (so a test decides which of two downloads ends first). It stops by itself after a deadline, and
// when it goes; the gate opens on either.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adtest {

// A width × height PNG filled with one colour.
std::string MakePng(int width, int height, unsigned char r, unsigned char g, unsigned char b);

class PictureServer {
 public:
  explicit PictureServer(std::chrono::seconds lifetime = std::chrono::seconds(60));
  ~PictureServer();
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;

  // Serves png at path from now on ("/tray.png").
  void Serve(const std::string& path, std::string png);
  // "/gated.png" answers with png once the gate opens (or the server stops).
  void ServeGated(std::string png);
  void OpenGate();

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Request paths seen so far, in arrival order.
  std::vector<std::string> paths() const;

 private:
  void Note(const std::string& path);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::thread watchdog_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool gateOpen_ = false;
  bool stopping_ = false;
  std::map<std::string, std::string> pictures_;
  std::string gated_;
  std::vector<std::string> paths_;
};

}  // namespace adtest
