#include "emulator/emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace zelcam::sim {

struct Emulator::Port {
  std::string portName;
  std::string path;  // what a driver opens
  std::string link;
  int fd = -1;           // master side, or the given device
  int keepAliveFd = -1;  // the emulator's own slave descriptor: the master never sees a hang-up
  FrameDecoder decoder;
  std::unique_ptr<EmulatedCamera> camera;
  std::deque<PendingReply> pending;
  PortTraffic traffic;

  ~Port() {
    if (fd >= 0) close(fd);
    if (keepAliveFd >= 0) close(keepAliveFd);
    if (!link.empty()) unlink(link.c_str());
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

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Points link at target, replacing an older link in one step.
bool ReplaceLink(const std::string& target, const std::string& link, std::string& error) {
  const std::string temporary = link + ".new";
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0 ||
      rename(temporary.c_str(), link.c_str()) != 0) {
    error = Reason(("cannot create link " + link).c_str());
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

Emulator::Emulator(std::string stateDir, FaultOptions faults, std::set<int32_t> refusedParams,
                   std::string statsPath)
    : stateDir_(std::move(stateDir)),
      faults_(faults),
      refusedParams_(std::move(refusedParams)),
      statsPath_(std::move(statsPath)) {}

Emulator::~Emulator() = default;

bool Emulator::AddPort(const PortSetup& setup, std::string& error) {
  auto port = std::make_unique<Port>();
  port->portName = setup.portName;
  if (!setup.device.empty()) {
    port->fd = open(setup.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->fd < 0 || !MakeRaw(port->fd)) {
      error = Reason(("cannot open " + setup.device).c_str());
      return false;
    }
    port->path = setup.device;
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
  if (!setup.link.empty()) {
    if (!ReplaceLink(port->path, setup.link, error)) return false;
    port->link = setup.link;
  }
  const std::string memoryPath =
      stateDir_ + "/" + setup.portName + "-" + setup.type->name + ".memory";
  port->camera = std::make_unique<EmulatedCamera>(*setup.type, CameraMemory(memoryPath),
                                                  refusedParams_);
  ports_.push_back(std::move(port));
  return true;
}

std::vector<std::pair<std::string, std::string>> Emulator::Paths() const {
  std::vector<std::pair<std::string, std::string>> paths;
  for (const auto& port : ports_)
    paths.emplace_back(port->portName, port->link.empty() ? port->path : port->link);
  return paths;
}

void Emulator::Serve(Port& port) {
  uint8_t buffer[512];
  for (;;) {
    const ssize_t got = read(port.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    port.traffic.bytesIn += static_cast<uint64_t>(got);
    port.decoder.Feed(buffer, static_cast<std::size_t>(got));
  }
  Frame request;
  while (port.decoder.Next(request) == FrameDecoder::Result::Frame) {
    std::optional<Frame> reply = port.camera->Handle(request);
    if (!reply) continue;
    ++port.traffic.requests;
    ++replies_;
    if (faults_.dropEvery > 0 && replies_ % static_cast<uint64_t>(faults_.dropEvery) == 0)
      continue;
    std::vector<uint8_t> bytes = EncodeFrame(*reply);
    if (faults_.corruptEvery > 0 && replies_ % static_cast<uint64_t>(faults_.corruptEvery) == 0)
      bytes[bytes.size() / 2] ^= 0x5A;
    // Counted when queued, so the counts on disk are complete before the
    // reply reaches the driver.
    port.traffic.bytesOut += bytes.size();
    port.pending.push_back({Clock::now() + std::chrono::milliseconds(faults_.delayMs),
                            std::move(bytes)});
  }
  if (!statsPath_.empty()) WriteStats();
}

void Emulator::Send(Port& port) {
  while (!port.pending.empty() && port.pending.front().due <= Clock::now()) {
    std::vector<uint8_t>& bytes = port.pending.front().bytes;
    const ssize_t written = write(port.fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) return;
      port.pending.clear();  // the line is gone; nothing will read this
      return;
    }
    bytes.erase(bytes.begin(), bytes.begin() + written);
    if (!bytes.empty()) return;
    port.pending.pop_front();
  }
}

void Emulator::WriteStats() const {
  const std::string temporary = statsPath_ + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const auto& port : ports_)
      out << port->portName << " requests " << port->traffic.requests << " bytes-in "
          << port->traffic.bytesIn << " bytes-out " << port->traffic.bytesOut << "\n";
  }
  std::rename(temporary.c_str(), statsPath_.c_str());
}

void Emulator::Run(const volatile std::sig_atomic_t& stop) {
  std::vector<pollfd> entries(ports_.size());
  while (stop == 0) {
    int timeoutMs = 200;  // how often the stop flag is looked at
    const auto now = Clock::now();
    for (std::size_t i = 0; i < ports_.size(); ++i) {
      entries[i] = {ports_[i]->fd, POLLIN, 0};
      if (!ports_[i]->pending.empty()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                              ports_[i]->pending.front().due - now)
                              .count();
        timeoutMs = std::clamp(static_cast<int>(wait), 0, timeoutMs);
        if (wait <= 0) entries[i].events |= POLLOUT;
      }
    }
    const int ready = poll(entries.data(), entries.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < ports_.size(); ++i) {
      if (ready > 0 && (entries[i].revents & POLLIN)) Serve(*ports_[i]);
      Send(*ports_[i]);
    }
  }
}

}  // namespace zelcam::sim
