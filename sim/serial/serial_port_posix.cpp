// termios serial line with poll() deadlines.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "serial/line_lock_posix.h"
#include "serial/serial_port.h"

namespace zelcam::sim {
namespace {

speed_t SpeedFor(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    default: return B115200;
  }
}

// Two programs on one line would read each other's replies. The claim is
// the line's lock (see line_lock_posix.h), which also holds against root;
// the terminal's exclusive mode then refuses even opens that never ask for
// the lock (root alone may still open, and the lock stops our own).
SerialResult ClaimDevice(int fd) {
  switch (LockLine(fd)) {
    case LineLock::Taken: break;
    case LineLock::HeldElsewhere: return SerialResult::Busy;
    case LineLock::Failed: return SerialResult::Failed;
  }
  if (ioctl(fd, TIOCEXCL) != 0) return SerialResult::Failed;
  return SerialResult::Ok;
}

// The exclusive mode belongs to the terminal, not to this descriptor: a
// terminal that outlives the close (a pseudo-terminal whose other end stays
// open) would otherwise refuse every later open but root's. The settings
// are the terminal's too: they go back to what they were at open (ZELCAM_COMn
// may name a terminal someone types on), before the claim ends, so that
// they never land on the next holder's.
void ReleaseClaim(int fd, const termios& found) {
  tcsetattr(fd, TCSANOW, &found);
  ioctl(fd, TIOCNXCL);
  close(fd);
}

class PosixSerialPort final : public SerialPort {
 public:
  PosixSerialPort(int fd, const termios& found) : fd_(fd), found_(found) {}
  ~PosixSerialPort() override { ReleaseClaim(fd_, found_); }
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  SerialResult Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (length > 0) {
      const ssize_t written = write(fd_, data, length);
      if (written > 0) {
        data += written;
        length -= static_cast<std::size_t>(written);
        continue;
      }
      if (written < 0 && errno != EAGAIN && errno != EINTR) return SerialResult::Failed;
      const SerialResult ready = Wait(POLLOUT, deadline);
      if (ready != SerialResult::Ok) return ready;
    }
    return SerialResult::Ok;
  }

  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                    int timeoutMs) override {
    received = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      bool hungUp = false;
      const SerialResult ready = Wait(POLLIN, deadline, &hungUp);
      if (ready != SerialResult::Ok) return ready;
      const ssize_t got = read(fd_, data, capacity);
      if (got > 0) {
        received = static_cast<std::size_t>(got);
        return SerialResult::Ok;
      }
      // EIO: the other end hung up (a pseudo-terminal whose master closed).
      if (got < 0 && errno != EAGAIN && errno != EINTR) return SerialResult::Failed;
      // Nothing read is a hang-up only when the line says so. With VMIN 0 an
      // empty input reads as 0 bytes, and on a loaded machine a
      // pseudo-terminal can report input as readable a moment before the
      // read finds it: wait on until the deadline.
      if (got == 0 && hungUp) return SerialResult::Failed;
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  SerialResult Wait(short events, Clock::time_point deadline, bool* hungUp = nullptr) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) return SerialResult::Timeout;
      pollfd entry{fd_, events, 0};
      const int ready = poll(&entry, 1, static_cast<int>(left));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return SerialResult::Failed;
      }
      if (ready == 0) return SerialResult::Timeout;
      if (entry.revents & (POLLERR | POLLNVAL)) return SerialResult::Failed;
      // POLLHUP with data still readable is handled by the read itself.
      if (hungUp != nullptr) *hungUp = (entry.revents & POLLHUP) != 0;
      return SerialResult::Ok;
    }
  }

  int fd_;
  termios found_;  // the terminal's settings before this open changed them
};

}  // namespace

SerialResult SerialPort::Open(const std::string& device, int baud,
                              std::unique_ptr<SerialPort>& port) {
  // The path may come from the environment: only a character device is
  // ever opened, and then never as the controlling terminal, never waiting.
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) {
    if (errno == EACCES) return SerialResult::Denied;
    return errno == ENOENT || errno == ENOTDIR ? SerialResult::NotFound : SerialResult::Failed;
  }
  if (!S_ISCHR(info.st_mode)) return SerialResult::NotSerial;
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return SerialResult::NotFound;
    // A terminal in exclusive mode: another program has the line.
    if (errno == EBUSY) return SerialResult::Busy;
    if (errno == EACCES || errno == EPERM) return SerialResult::Denied;
    return SerialResult::Failed;
  }
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    close(fd);
    return SerialResult::NotSerial;
  }
  // Before anything touches the line: a second open must leave the first
  // one's settings and unread replies alone.
  if (const SerialResult claim = ClaimDevice(fd); claim != SerialResult::Ok) {
    // Never clears the exclusive mode: that is the holder's.
    close(fd);
    return claim;
  }
  const termios found = settings;
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS8;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, SpeedFor(baud));
  cfsetospeed(&settings, SpeedFor(baud));
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    ReleaseClaim(fd, found);
    return SerialResult::Failed;
  }
  tcflush(fd, TCIOFLUSH);
  port = std::make_unique<PosixSerialPort>(fd, found);
  return SerialResult::Ok;
}

}  // namespace zelcam::sim
