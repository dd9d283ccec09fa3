/*
 * Keeps the two lock files by which launchers and the emulator learn of each other, using flock on
 * descriptors that stay open as long as the lock is needed. The ports file goes through Claim,
 * Publish and Withdraw in that order, under one exclusive lock. The users file is opened once, and
 * Unused then tries its lock again and again.
 */
#include "emulator/shared_use.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace zelcam::sim {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A regular file at path, opened without following a link there.
int OpenRegularFile(const std::string& path, int flags, std::string& error) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the check for a regular file then
  // turns down.
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Reason("cannot open " + path);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + " is not a regular file";
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool PortsFile::Claim(const std::string& path, std::string& error) {
  fd_ = OpenRegularFile(path, O_RDWR | O_CREAT, error);
  if (fd_ < 0) return false;
  path_ = path;
  // Attempts 0 to 99 each sleep 10 ms; the next failure gives up.
  for (int attempt = 0;; ++attempt) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error = Reason("cannot lock " + path);
    } else if (attempt < 100) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    } else {
      error = "another zelcam-sim holds " + path + " and serves its links";
    }
    close(fd_);
    fd_ = -1;
    return false;
  }
  if (ftruncate(fd_, 0) != 0) {
    error = Reason("cannot empty " + path);
    Withdraw();
    return false;
  }
  return true;
}

bool PortsFile::Publish(const std::vector<std::pair<std::string, std::string>>& targets,
                        std::string& error) {
  std::string text = "pid " + std::to_string(getpid()) + "\n";
  for (const auto& [port, target] : targets) text += port + " " + target + "\n";
  // Emptied first, so that no tail of a longer text is left behind the new one.
  if (ftruncate(fd_, 0) != 0 ||
      pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    error = Reason("cannot write " + path_);
    return false;
  }
  return true;
}

void PortsFile::Withdraw() {
  if (fd_ < 0) return;
  if (ftruncate(fd_, 0) != 0) {
    // Let go all the same: a launcher goes by the lock, never by the text.
  }
  // Closing the only descriptor of this open file also drops its lock.
  close(fd_);
  fd_ = -1;
}

UsersLock::~UsersLock() {
  if (fd_ >= 0) close(fd_);
}

bool UsersLock::Open(const std::string& path, std::string& error) {
  fd_ = OpenRegularFile(path, O_RDONLY, error);
  return fd_ >= 0;
}

bool UsersLock::Unused() {
  // Once this has succeeded, further calls do too, as the lock is already held through the same
  // descriptor.
  return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace zelcam::sim
