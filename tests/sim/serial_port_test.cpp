// The stand-in's serial line on a pseudo-terminal the test holds the other
// end of, as a camera's cable would be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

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

}  // namespace
}  // namespace zelcam::sim
