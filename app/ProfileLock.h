#pragma once
// ProfileLock: one game process per profile. Two processes on one store would each keep their own
// rank and earnings in memory and write them over each other, so a process holds an exclusive
// lock on a file beside the store (prefs.sqlite3.lock) for its whole life, and a second one is
// refused before it opens anything. The lock is the operating system's (flock): it goes with the
// process however that ends, a kill included, and is not handed to programs the game starts.

#include <sys/types.h>

#include <filesystem>
#include <string>

class ProfileLock {
 public:
  enum class State {
    Held,         // this process has the profile
    HeldElsewhere,  // another process has it: do not touch the store
    NotNeeded,    // no store file (it runs in memory)
    Unavailable,  // the lock file cannot be made (the store will most likely fail the same way)
  };

  // Takes the lock for the store at storePath without waiting.
  static ProfileLock Acquire(const std::filesystem::path& storePath);
  // Where the lock for the store at storePath lives.
  static std::filesystem::path LockPathFor(const std::filesystem::path& storePath);

  ProfileLock(ProfileLock&& other) noexcept;
  ProfileLock& operator=(ProfileLock&& other) noexcept;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();  // lets go of the lock

  State state() const { return state_; }
  const std::filesystem::path& path() const { return path_; }
  // HeldElsewhere: the process that holds it, as it wrote itself into the file (0 if unknown).
  pid_t holder() const { return holder_; }
  // Unavailable: why.
  const std::string& error() const { return error_; }

 private:
  ProfileLock() = default;

  int fd_ = -1;
  State state_ = State::NotNeeded;
  std::filesystem::path path_;
  pid_t holder_ = 0;
  std::string error_;
};
