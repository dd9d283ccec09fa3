// How one emulator serves the programs of several launchers: a ports file
// that it holds locked while it runs, naming what each port's link points
// at, by which a launcher tells a live emulator's links from ones a dead
// emulator left; and a users lock that each program holds shared while it runs,
// the emulator ending once nobody does. Both are locks the kernel ends with
// the process that holds them, however it ends.
#ifndef ZELCAM_SIM_SHARED_USE_H
#define ZELCAM_SIM_SHARED_USE_H

#include <string>
#include <utility>
#include <vector>

namespace zelcam::sim {

class PortsFile {
 public:
  PortsFile() = default;
  ~PortsFile() { Withdraw(); }
  PortsFile(const PortsFile&) = delete;
  PortsFile& operator=(const PortsFile&) = delete;

  // Takes the file at path for this emulator alone and empties it, so that
  // nothing a dead emulator wrote there is taken for this one's. A launcher
  // that only looks holds it for an instant: that is waited out, up to a
  // second. False and a reason when another emulator holds it.
  bool Claim(const std::string& path, std::string& error);
  // Writes "pid N", then "COMn TARGET" for each (port, link target).
  bool Publish(const std::vector<std::pair<std::string, std::string>>& targets,
               std::string& error);
  // Empties the file and lets go of it; once that is done, nothing of this
  // emulator vouches for a link any more.
  void Withdraw();

 private:
  std::string path_;
  int fd_ = -1;
};

class UsersLock {
 public:
  UsersLock() = default;
  ~UsersLock();
  UsersLock(const UsersLock&) = delete;
  UsersLock& operator=(const UsersLock&) = delete;

  // Opens the file at path, which the launcher made; false and a reason
  // when it cannot (it is never created here, nor followed as a link).
  bool Open(const std::string& path, std::string& error);
  bool open() const { return fd_ >= 0; }
  // Whether no process holds a shared lock on the file any more. Once it
  // says so the emulator holds the lock itself, exclusively, until the
  // process ends: a launcher that comes meanwhile waits for it to be gone
  // instead of taking it for a live one.
  bool Unused();

 private:
  int fd_ = -1;
};

}  // namespace zelcam::sim

#endif
