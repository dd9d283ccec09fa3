#include "emulator/emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <climits>
#include <thread>

#include "protocol/protocol.h"
#include "serial/line_lock_posix.h"

namespace zelcam::sim {

struct Emulator::Port {
  std::string portName;
  std::string path;  // what a driver opens
  std::string link;
  std::string linkTarget;  // what link points at
  std::string device;    // a given device, reopened after a hang-up
  int fd = -1;           // master side, or the given device
  int keepAliveFd = -1;  // the emulator's own slave descriptor: the master never sees a hang-up
  FrameDecoder decoder;
  std::unique_ptr<EmulatedCamera> camera;
  std::deque<PendingReply> pending;
  std::size_t pendingBytes = 0;
  Clock::time_point lineFreeAt{};  // a paced line carries one reply at a time
  PortTraffic traffic;  // under statsMutex_

  ~Port() {
    if (fd >= 0) close(fd);
    if (keepAliveFd >= 0) close(keepAliveFd);
    RemoveOwnLink(link, linkTarget);
  }

  // Removes link only while it still points at this port's terminal: another
  // emulator may have taken the path over since.
  static void RemoveOwnLink(const std::string& link, const std::string& target) {
    if (link.empty()) return;
    char buffer[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length < 0) return;
    if (std::string(buffer, static_cast<std::size_t>(length)) == target) unlink(link.c_str());
  }
};

namespace {

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

int OpenDevice(const std::string& device) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && !MakeRaw(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// What a link to a pseudo-terminal points at: this process's own descriptor
// of it, where the system has them under /proc. A terminal's number goes to
// the next one made on the machine once the emulator has gone (a user's
// new terminal window, as like as not): a link to /dev/pts/N would then
// lead a driver into that terminal, one to the descriptor leads nowhere.
std::string LinkTargetFor(const std::string& terminal, int descriptor) {
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor);
  char resolved[PATH_MAX];
  if (realpath(own.c_str(), resolved) != nullptr && terminal == resolved) return own;
  return terminal;
}

// Points link at target. What is there already is replaced only when it is
// a terminal link like the ones this program makes (to a pseudo-terminal,
// directly or through an emulator's descriptor, or to nothing any more, as
// after a crash); a file or anything else stays.
bool ReplaceLink(const std::string& target, const std::string& link, std::string& error) {
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      error = link + " exists and is not a symbolic link; it is left alone";
      return false;
    }
    char buffer[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    const std::string old = length < 0 ? "" : std::string(buffer, static_cast<std::size_t>(length));
    struct stat pointed {};
    const bool dangling = stat(link.c_str(), &pointed) != 0;
    char resolved[PATH_MAX];
    const bool toTerminal = old.rfind("/dev/pts/", 0) == 0 ||
                            (realpath(link.c_str(), resolved) != nullptr &&
                             std::string(resolved).rfind("/dev/pts/", 0) == 0);
    if (!toTerminal && !dangling) {
      error = link + " is a link to " + old + ", not to a terminal; it is left alone";
      return false;
    }
  }
  // Beside the link under a name of its own, then renamed over it in one step.
  std::string temporary;
  for (int n = 0; n < 100 && temporary.empty(); ++n) {
    const std::string candidate = link + ".new-" + std::to_string(getpid()) + "-" + std::to_string(n);
    if (symlink(target.c_str(), candidate.c_str()) == 0) temporary = candidate;
    else if (errno != EEXIST) break;
  }
  if (temporary.empty() || rename(temporary.c_str(), link.c_str()) != 0) {
    error = Reason("cannot create link " + link);
    if (!temporary.empty()) unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A driver claims a port with the line's lock and the terminal's exclusive
// mode, and ends both when it closes. A driver that dies ends only the lock,
// by the kernel's hand; the mode belongs to the terminal, which lives on as
// long as the emulator holds it, and would refuse every later open but
// root's. So the mode on and no lock held means nobody has the port: the
// mode goes. A live driver sets the mode only once it holds the lock, and
// one that took the lock while the mode was being ended gets it back.
void EndExclusiveModeOfADeadDriver(int terminal) {
#if !defined(TIOCGEXCL) || !defined(F_OFD_GETLK)
  (void)terminal;  // no way to tell a dead driver's mode from a live one's
#else
  int exclusive = 0;
  if (ioctl(terminal, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return;
  if (LineLockedElsewhere(terminal)) return;
  ioctl(terminal, TIOCNXCL);
  if (LineLockedElsewhere(terminal)) ioctl(terminal, TIOCEXCL);
#endif
}

}  // namespace

Emulator::Emulator(std::string stateDir, FaultOptions faults, std::set<int32_t> refusedParams,
                   std::string statsPath)
    : stateDir_(std::move(stateDir)),
      faults_(faults),
      refusedParams_(std::move(refusedParams)),
      statsPath_(std::move(statsPath)) {}

Emulator::~Emulator() {
  ports_.clear();
  if (stateLockFd_ >= 0) close(stateLockFd_);
}

bool Emulator::ClaimStateFolder(std::string& error) {
  struct stat info {};
  if (stat(stateDir_.c_str(), &info) != 0) {
    error = Reason("state folder " + stateDir_);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = "state folder " + stateDir_ + " is not a folder";
    return false;
  }
  if (access(stateDir_.c_str(), W_OK | X_OK) != 0) {
    error = Reason("state folder " + stateDir_ + " is not writable");
    return false;
  }
  const std::string lockPath = stateDir_ + "/zelcam-sim.lock";
  stateLockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (stateLockFd_ < 0) {
    error = Reason("cannot open " + lockPath);
    return false;
  }
  // Held for the emulator's lifetime: two emulators on one folder would mix
  // each other's settings memory.
  if (flock(stateLockFd_, LOCK_EX | LOCK_NB) != 0) {
    error = "another zelcam-sim is using the state folder " + stateDir_;
    close(stateLockFd_);
    stateLockFd_ = -1;
    return false;
  }
  return true;
}

bool Emulator::AddPort(const PortSetup& setup, std::string& error) {
  auto port = std::make_unique<Port>();
  port->portName = setup.portName;
  if (!setup.device.empty()) {
    port->fd = OpenDevice(setup.device);
    if (port->fd < 0) {
      error = Reason("cannot open " + setup.device);
      return false;
    }
    port->path = setup.device;
    port->device = setup.device;
  } else {
    port->fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->fd < 0 || grantpt(port->fd) != 0 || unlockpt(port->fd) != 0) {
      error = Reason("cannot create a pseudo-terminal");
      return false;
    }
    char name[128];
    if (ptsname_r(port->fd, name, sizeof name) != 0) {
      error = Reason("cannot name the pseudo-terminal");
      return false;
    }
    port->path = name;
    port->keepAliveFd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->keepAliveFd < 0 || !MakeRaw(port->keepAliveFd)) {
      error = Reason("cannot set up the pseudo-terminal");
      return false;
    }
  }
  port->linkTarget =
      port->keepAliveFd >= 0 ? LinkTargetFor(port->path, port->keepAliveFd) : port->path;
  if (!setup.link.empty()) {
    if (!ReplaceLink(port->linkTarget, setup.link, error)) return false;
    port->link = setup.link;
  }
  const std::string memoryPath =
      stateDir_ + "/" + setup.portName + "-" + setup.type->name + ".memory";
  port->camera = std::make_unique<EmulatedCamera>(*setup.type, CameraMemory(memoryPath),
                                                  refusedParams_);
  if (!port->camera->memoryProblem().empty()) {
    // Kept, never overwritten by the next store, so what went wrong can be seen.
    const std::string aside = port->camera->memory().SetAside();
    std::fprintf(stderr, "zelcam-sim: %s: %s %s; %s; starting from factory settings\n",
                 setup.portName.c_str(), memoryPath.c_str(), port->camera->memoryProblem().c_str(),
                 aside.empty() ? "it could not be moved aside" : ("kept as " + aside).c_str());
  }
  ports_.push_back(std::move(port));
  return true;
}

std::vector<std::pair<std::string, std::string>> Emulator::Paths() const {
  std::vector<std::pair<std::string, std::string>> paths;
  for (const auto& port : ports_)
    paths.emplace_back(port->portName, port->link.empty() ? port->path : port->link);
  return paths;
}

std::vector<std::pair<std::string, std::string>> Emulator::LinkTargets() const {
  std::vector<std::pair<std::string, std::string>> targets;
  for (const auto& port : ports_) targets.emplace_back(port->portName, port->linkTarget);
  return targets;
}

bool Emulator::Receive(Port& port) {
  // One bounded read a turn: a flood costs its own port, never the others.
  uint8_t buffer[kReadPerTurn];
  const ssize_t got = read(port.fd, buffer, sizeof buffer);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) return false;
  port.decoder.Feed(buffer, static_cast<std::size_t>(got));
  Frame request;
  uint64_t answered = 0;
  while (port.decoder.Next(request) == FrameDecoder::Result::Frame) {
    const Clock::time_point received = Clock::now();
    std::optional<Frame> reply = port.camera->Handle(request);
    if (!reply) continue;
    ++answered;
    const uint64_t number = ++replies_;
    if (faults_.dropEvery > 0 && number % static_cast<uint64_t>(faults_.dropEvery) == 0) continue;
    std::vector<uint8_t> bytes = EncodeFrame(*reply);
    if (faults_.corruptEvery > 0 && number % static_cast<uint64_t>(faults_.corruptEvery) == 0)
      bytes[bytes.size() / 2] ^= 0x5A;
    const bool store = request.command == static_cast<uint8_t>(Command::Store);
    Queue(port, std::move(bytes), WireSize(request.payload.size()),
          received + std::chrono::milliseconds(store ? faults_.storeWriteMs : 0));
  }
  {
    std::lock_guard<std::mutex> lock(statsMutex_);
    port.traffic.bytesIn += static_cast<uint64_t>(got);
    port.traffic.requests += answered;
  }
  if (!statsPath_.empty() && answered > 0) WriteStats();
  return true;
}

Emulator::Clock::duration Emulator::WireTime(std::size_t bytes) const {
  if (faults_.paceBaud <= 0) return Clock::duration::zero();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(bytes) * 10.0 / faults_.paceBaud));
}

void Emulator::Queue(Port& port, std::vector<uint8_t> bytes, std::size_t requestBytes,
                     Clock::time_point earliest) {
  {
    // Counted when queued, so the counts on disk are complete before the
    // reply reaches the driver.
    std::lock_guard<std::mutex> lock(statsMutex_);
    port.traffic.bytesOut += bytes.size();
  }
  port.pendingBytes += bytes.size();
  // The request crosses the line and the camera does its work on it (the
  // file write already done, or the longer write time it was given); then
  // the reply crosses, after any earlier reply.
  const Clock::time_point arrived = std::max(Clock::now(), earliest) + WireTime(requestBytes);
  const Clock::time_point due =
      std::max(arrived, port.lineFreeAt) + WireTime(bytes.size()) + std::chrono::milliseconds(faults_.delayMs);
  port.lineFreeAt = due;
  port.pending.push_back({due, std::move(bytes)});
  // Nobody reads them: the oldest go, as from a full transmit buffer.
  while (port.pendingBytes > kMaxQueuedReplyBytes && port.pending.size() > 1) {
    port.pendingBytes -= port.pending.front().bytes.size();
    port.pending.pop_front();
  }
}

void Emulator::Send(Port& port) {
  while (!port.pending.empty() && port.pending.front().due <= Clock::now()) {
    std::vector<uint8_t>& bytes = port.pending.front().bytes;
    const ssize_t written = write(port.fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) return;
      port.pending.clear();  // the line is gone; nothing will read this
      port.pendingBytes = 0;
      return;
    }
    port.pendingBytes -= static_cast<std::size_t>(written);
    bytes.erase(bytes.begin(), bytes.begin() + written);
    if (!bytes.empty()) return;
    port.pending.pop_front();
  }
}

void Emulator::WriteStats() {
  std::lock_guard<std::mutex> lock(statsMutex_);
  std::string temporary = statsPath_ + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  std::string text;
  for (const auto& port : ports_)
    text += port->portName + " requests " + std::to_string(port->traffic.requests) + " bytes-in " +
            std::to_string(port->traffic.bytesIn) + " bytes-out " +
            std::to_string(port->traffic.bytesOut) + "\n";
  const bool written = fchmod(fd, 0644) == 0 &&
                       write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written || std::rename(temporary.c_str(), statsPath_.c_str()) != 0)
    unlink(temporary.c_str());
}

bool Emulator::AwaitDevice(Port& port, const volatile std::sig_atomic_t& stop) {
  std::fprintf(stderr, "zelcam-sim: %s: %s hung up; waiting for it to come back\n",
               port.portName.c_str(), port.device.c_str());
  close(port.fd);
  port.fd = -1;
  port.pending.clear();
  port.pendingBytes = 0;
  port.decoder.Reset();
  while (stop == 0) {
    poll(nullptr, 0, 250);
    port.fd = OpenDevice(port.device);
    if (port.fd < 0) continue;
    // A device that is there but still hung up (the other end not back)
    // answers POLLHUP at once; look again later.
    pollfd entry{port.fd, POLLIN, 0};
    if (poll(&entry, 1, 0) >= 0 && !(entry.revents & (POLLHUP | POLLERR))) {
      std::fprintf(stderr, "zelcam-sim: %s: %s is back\n", port.portName.c_str(),
                   port.device.c_str());
      return true;
    }
    close(port.fd);
    port.fd = -1;
  }
  return false;
}

void Emulator::ServePort(Port& port, const volatile std::sig_atomic_t& stop, int wakeFd) {
  while (stop == 0) {
    if (port.keepAliveFd >= 0) EndExclusiveModeOfADeadDriver(port.keepAliveFd);
    // How often the stop flag is looked at (the wake descriptor, when there
    // is one, ends the wait as soon as it is set), or until the next reply
    // is due, to the microsecond: a paced reply is due in a millisecond or two.
    auto timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::milliseconds(200));
    pollfd entries[2] = {{port.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    pollfd& entry = entries[0];
    if (!port.pending.empty()) {
      const auto wait = std::chrono::ceil<std::chrono::microseconds>(port.pending.front().due - Clock::now());
      if (wait.count() <= 0) {
        entry.events |= POLLOUT;
      } else {
        timeout = std::min<std::chrono::nanoseconds>(wait, timeout);
      }
    }
    const timespec pollTimeout{static_cast<time_t>(timeout.count() / 1000000000),
                               static_cast<long>(timeout.count() % 1000000000)};
    const int ready = ppoll(entries, wakeFd >= 0 ? 2 : 1, &pollTimeout, nullptr);
    if (ready < 0 && errno != EINTR) break;
    bool hungUp = ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
                  !(entry.revents & POLLIN);
    if (ready > 0 && (entry.revents & POLLIN) && !Receive(port)) hungUp = true;
    if (hungUp) {
      // A pseudo-terminal of our own never hangs up; a device may come back.
      if (port.device.empty() || !AwaitDevice(port, stop)) break;
      continue;
    }
    Send(port);
  }
}

void Emulator::Run(const volatile std::sig_atomic_t& stop, int wakeFd) {
  std::vector<std::thread> threads;
  for (const auto& port : ports_)
    threads.emplace_back([this, &port, &stop, wakeFd] { ServePort(*port, stop, wakeFd); });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace zelcam::sim
