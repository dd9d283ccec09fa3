/*
 * Runs both ends of a pseudo-terminal exchange: the constructor makes the pair raw and forks, the
 * child loops in Answer on the master, and the parent keeps the other end for RoundTrip. Both
 * sides move exact byte counts under the same size limits, so the lengths at the head of a request
 * are what keeps them in step.
 */
#include "bench/bare_pty_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace zelcam::bench {
namespace {

constexpr std::size_t kLargest = 512;  // beyond any frame of the protocol

bool ReadExactly(int fd, uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t got = read(fd, data, length);
    if (got <= 0) return false;
    data += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteExactly(int fd, const uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written <= 0) return false;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  // A read waits for at least one byte but may return fewer than asked, hence the loop in
  // ReadExactly.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

[[noreturn]] void Answer(int master) {
  uint8_t buffer[kLargest];
  for (;;) {
    if (!ReadExactly(master, buffer, 4)) _exit(0);
    // Low byte first, as RoundTrip writes it: a request of 300 bytes starts with 44, 1 and gives
    // 44 | 1 << 8 = 300.
    const std::size_t request = buffer[0] | buffer[1] << 8;
    const std::size_t reply = buffer[2] | buffer[3] << 8;
    if (request < 4 || request > kLargest || reply > kLargest) _exit(1);
    if (!ReadExactly(master, buffer + 4, request - 4) || !WriteExactly(master, buffer, reply))
      _exit(0);
  }
}

}  // namespace

BarePtyPeer::BarePtyPeer() : request_(kLargest, 0x55), reply_(kLargest) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || !MakeRaw(master)) {
    close(master);
    return;
  }
  line_ = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line_ < 0 || !MakeRaw(line_)) {
    close(master);
    return;
  }
  child_ = fork();
  if (child_ == 0) {
    // With the child's copy gone, the parent's close of line_ ends the last one, so the child's
    // read on the master fails and Answer exits.
    close(line_);
    Answer(master);
  }
  close(master);
}

BarePtyPeer::~BarePtyPeer() {
  if (line_ >= 0) close(line_);
  if (child_ > 0) {
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
  }
}

bool BarePtyPeer::RoundTrip(std::size_t requestBytes, std::size_t replyBytes) {
  // Answer checks the same limits and would end the child on a size outside them.
  if (requestBytes < 4 || requestBytes > kLargest || replyBytes > kLargest) return false;
  request_[0] = static_cast<uint8_t>(requestBytes);
  request_[1] = static_cast<uint8_t>(requestBytes >> 8);
  request_[2] = static_cast<uint8_t>(replyBytes);
  request_[3] = static_cast<uint8_t>(replyBytes >> 8);
  return WriteExactly(line_, request_.data(), requestBytes) &&
         ReadExactly(line_, reply_.data(), replyBytes);
}

}  // namespace zelcam::bench
