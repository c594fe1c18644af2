/*
 * Takes an exclusive flock on a file beside the store and keeps it as long as the ProfileLock
 * lives. Acquire tries the lock once: success keeps the descriptor in fd_, and other results are
 * told through state_, with holder_ or error_ saying more. The lock file stays on disk, since
 * unlinking it would let a newcomer lock a fresh file while the old one is still held.
 */
#include "app/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

fs::path ProfileLock::LockPathFor(const fs::path& storePath) {
  fs::path lock = storePath;
  // Appends to the whole name; replace_extension would turn prefs.sqlite3 into prefs.lock.
  lock += ".lock";
  return lock;
}

ProfileLock ProfileLock::Acquire(const fs::path& storePath) {
  ProfileLock lock;
  if (storePath.empty()) return lock;
  lock.path_ = LockPathFor(storePath);
  const auto unavailable = [&lock](std::string why) {
    lock.state_ = State::Unavailable;
    lock.error_ = std::move(why);
    return std::move(lock);
  };
  std::error_code ec;
  if (!lock.path_.parent_path().empty()) fs::create_directories(lock.path_.parent_path(), ec);
  if (ec) return unavailable("cannot create folder " + lock.path_.parent_path().string() + ": " + ec.message());
  // Close-on-exec: a browser the game starts must not keep the profile after the game has gone.
  const int fd = ::open(lock.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return unavailable(std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because close may overwrite errno.
    const int why = errno;
    if (why != EWOULDBLOCK) {
      ::close(fd);
      return unavailable(std::strerror(why));
    }
    char text[24] = {};
    // The holder writes its id and a newline, so parsing stops after the digits; an empty file
    // leaves pid at 0.
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    int pid = 0;
    if (n > 0) std::from_chars(text, text + n, pid);
    ::close(fd);
    lock.state_ = State::HeldElsewhere;
    lock.holder_ = pid;
    return lock;
  }
  // Who holds it, for the refusal the next process prints; the lock does not depend on it.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  lock.fd_ = fd;
  lock.state_ = State::Held;
  return lock;
}

// The exchange leaves -1 behind, so only one object closes the descriptor.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(other.state_),
      path_(std::move(other.path_)),
      holder_(other.holder_),
      error_(std::move(other.error_)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    // Lets go of the lock held so far before taking over the other one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = other.state_;
    path_ = std::move(other.path_);
    holder_ = other.holder_;
    error_ = std::move(other.error_);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor lets go of the flock
}
