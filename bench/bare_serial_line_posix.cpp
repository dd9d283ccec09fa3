/*
 * Sends gain frames over a termios device and waits for the replies with poll and read.
 * OpenBareSerialLine configures the descriptor and hands it to PosixBareLine, which owns it from
 * then on and closes it.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bench/bare_serial_frames.h"
#include "bench/bare_serial_line.h"

namespace zelcam::bench {
namespace {

constexpr int kDeadlineMs = 400;

class PosixBareLine final : public BareSerialLine {
 public:
  explicit PosixBareLine(int fd) : fd_(fd) {}
  ~PosixBareLine() override { close(fd_); }
  PosixBareLine(const PosixBareLine&) = delete;
  PosixBareLine& operator=(const PosixBareLine&) = delete;

  bool SetGain(int32_t gain) override {
    // Wraps from 255 to 0. AwaitReply skips frames with another number, such as a late reply to an
    // earlier set.
    const uint8_t sequence = ++sequence_;
    const std::vector<uint8_t> frame = GainSetFrame(sequence, gain);
    if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return false;
    return AwaitReply(sequence, [this](uint8_t* buffer, std::size_t size) -> long {
      pollfd entry{fd_, POLLIN, 0};
      // The wait starts afresh for each read, so a reply that comes in pieces may take longer than
      // 400 ms in all.
      if (poll(&entry, 1, kDeadlineMs) <= 0) return 0;
      return static_cast<long>(read(fd_, buffer, size));
    });
  }

 private:
  int fd_;
  uint8_t sequence_ = 0;
};

}  // namespace

std::unique_ptr<BareSerialLine> OpenBareSerialLine(const std::string& device, std::string& error) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (fd < 0 || tcgetattr(fd, &settings) != 0) {
    error = device + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  if (tcsetattr(fd, TCSANOW, &settings) != 0 || tcflush(fd, TCIOFLUSH) != 0) {
    // The message is built before close, which may overwrite errno.
    error = device + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixBareLine>(fd);
}

}  // namespace zelcam::bench
