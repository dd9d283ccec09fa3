/*
 * Does the gain exchange through a synchronous COM port handle, leaving the waiting to the port's
 * own timeouts. OpenBareSerialLine sets those before it hands the handle to Win32BareLine, which
 * closes it when destroyed; speed and framing stay as the port already has them.
 */
#include <windows.h>

#include "bench/bare_serial_frames.h"
#include "bench/bare_serial_line.h"

namespace zelcam::bench {
namespace {

// A read returns once it has its count, or after this long.
constexpr DWORD kDeadlineMs = 400;

class Win32BareLine final : public BareSerialLine {
 public:
  explicit Win32BareLine(HANDLE handle) : handle_(handle) {}
  ~Win32BareLine() override { CloseHandle(handle_); }
  Win32BareLine(const Win32BareLine&) = delete;
  Win32BareLine& operator=(const Win32BareLine&) = delete;

  bool SetGain(int32_t gain) override {
    const uint8_t sequence = ++sequence_;
    const std::vector<uint8_t> frame = GainSetFrame(sequence, gain);
    DWORD written = 0;
    // A write that times out can still return success with a smaller count, so the count is
    // compared too.
    if (!WriteFile(handle_, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr) ||
        written != frame.size())
      return false;
    return AwaitReply(sequence, [this](uint8_t* buffer, std::size_t size) -> long {
      DWORD got = 0;
      // A timeout with nothing received is a successful read of 0 bytes, a failure is -1;
      // AwaitReply gives up on either.
      if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
      return static_cast<long>(got);
    });
  }

 private:
  HANDLE handle_;
  uint8_t sequence_ = 0;
};

}  // namespace

std::unique_ptr<BareSerialLine> OpenBareSerialLine(const std::string& device, std::string& error) {
  // Share mode 0 refuses other opens of the port while this handle lives.
  const HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = device + ": CreateFile failed, error " + std::to_string(GetLastError());
    return nullptr;
  }
  // The plainest blocking read: its count of bytes, or the deadline.
  COMMTIMEOUTS timeouts{};
  // The interval and per-byte multipliers stay 0, so the limit is 400 ms whatever the count.
  timeouts.ReadTotalTimeoutConstant = kDeadlineMs;
  timeouts.WriteTotalTimeoutConstant = kDeadlineMs;
  if (!SetCommTimeouts(handle, &timeouts) || !PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR)) {
    error = device + ": SetCommTimeouts or PurgeComm failed, error " + std::to_string(GetLastError());
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32BareLine>(handle);
}

}  // namespace zelcam::bench
