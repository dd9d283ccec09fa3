// The stand-in's serial line on a pseudo-terminal the test holds the other
// end of, as a camera's cable would be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "serial/serial_port.h"

namespace zelcam::sim {
namespace {

// The far end of a pseudo-terminal, closed at the end.
class FarEnd {
 public:
  FarEnd() : fd_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) device_ = ptsname(fd_);
  }
  ~FarEnd() {
    if (fd_ >= 0) close(fd_);
  }
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  const std::string& device() const { return device_; }
  bool Send(const std::string& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd_;
  std::string device_;
};

// An open refused because the line is in use touches nothing of it: the
// reply that came for the program holding it is still there to be read.
TEST(SerialLine, ARefusedOpenLeavesTheHoldersUnreadReply) {
  FarEnd camera;
  ASSERT_FALSE(camera.device().empty());
  std::unique_ptr<SerialPort> holder, second;
  ASSERT_EQ(SerialPort::Open(camera.device(), kDefaultBaudRate, holder), SerialResult::Ok);
  ASSERT_TRUE(camera.Send("reply"));
  EXPECT_EQ(SerialPort::Open(camera.device(), kDefaultBaudRate, second), SerialResult::Busy);
  EXPECT_EQ(second, nullptr);
  std::string received;
  uint8_t buffer[16];
  std::size_t got = 0;
  // The reply is already on the line: the deadline only ends a failing run.
  while (received.size() < 5 &&
         holder->Read(buffer, sizeof buffer, got, 5000) == SerialResult::Ok)
    received.append(reinterpret_cast<const char*>(buffer), got);
  EXPECT_EQ(received, "reply");
}

// What a terminal's settings come to, for comparing them whole.
auto Settings(int fd) {
  termios settings{};
  EXPECT_EQ(tcgetattr(fd, &settings), 0);
  return std::make_tuple(settings.c_iflag, settings.c_oflag, settings.c_cflag, settings.c_lflag,
                         cfgetispeed(&settings), cfgetospeed(&settings),
                         std::vector<cc_t>(settings.c_cc, settings.c_cc + NCCS));
}

// A port may name a terminal someone types on: what the open changed (raw,
// no echo, no signals, its own speed) is put back when the port closes.
TEST(SerialLine, ClosingPutsTheTerminalBackAsItWasFound) {
  FarEnd terminal;
  ASSERT_FALSE(terminal.device().empty());
  const int typist = open(terminal.device().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(typist, 0);
  termios typed{};
  ASSERT_EQ(tcgetattr(typist, &typed), 0);
  typed.c_lflag |= ICANON | ECHO | ISIG;
  typed.c_oflag |= OPOST;
  typed.c_cc[VMIN] = 1;
  cfsetispeed(&typed, B9600);
  cfsetospeed(&typed, B9600);
  ASSERT_EQ(tcsetattr(typist, TCSANOW, &typed), 0);
  const auto found = Settings(typist);
  {
    std::unique_ptr<SerialPort> port;
    ASSERT_EQ(SerialPort::Open(terminal.device(), kDefaultBaudRate, port), SerialResult::Ok);
    ASSERT_NE(Settings(typist), found) << "the open left the terminal as it was";
  }
  EXPECT_EQ(Settings(typist), found);
  close(typist);
}

}  // namespace
}  // namespace zelcam::sim
