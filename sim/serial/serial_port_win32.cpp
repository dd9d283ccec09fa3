// Win32 serial line on a synchronous handle. A read is a blocking ReadFile
// of one byte under a total timeout alone (no interval timeout), which by
// the serial API's definition ends when that byte is there or the timeout
// has run out; then one ReadFile of what ClearCommError reports queued
// behind it, which is there already and returns at once. So a reply is
// taken the moment its first byte arrives, at two or three requests to the
// serial driver a read.
//
// Why this form: overlapped I/O waiting for EV_RXCHAR costs a dozen driver
// requests a read (events, waits, completions), and under Wine
// WaitCommEvent on a quiet line polls it from a thread of its own every
// millisecond; that made a gain set several times a bare round trip. The
// usual "return at the first byte" timeouts (MAXDWORD, MAXDWORD and a
// constant) Wine 8 does not honour: its read then waits the whole constant.
// Nothing here needs overlapped I/O: one call at a time uses a port.
//
// Each blocking read waits at most kSliceMs, or what is left of the
// deadline, and the clock is read again after each: the deadline is this
// side's, whatever the driver makes of a timeout. The timeouts are set again
// only when the slice changes, so a reply within the first slice costs no
// SetCommTimeouts at all.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "serial/serial_port.h"

namespace zelcam::sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kSliceMs = 50;

// A device's claim among the programs that use this driver: a named object
// that lives while a handle to it is open, so the claim ends with the port
// or with the process. Windows itself refuses a second open of a COM port,
// but Wine's serial layer lets two programs share one.
class DeviceClaim {
 public:
  explicit DeviceClaim(const std::string& device) {
    // Named by the device, as Windows names them: without case, and with
    // no backslash, which a name may not hold.
    std::string name = "Local\\zelcam-serial-";
    for (char c : device) {
      if (c == '\\') c = '/';
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      name += c;
    }
    handle_ = CreateMutexA(nullptr, FALSE, name.c_str());
    taken_ = handle_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
  }
  ~DeviceClaim() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  DeviceClaim(const DeviceClaim&) = delete;
  DeviceClaim& operator=(const DeviceClaim&) = delete;
  // Busy when another open holds the claim, Failed when none could be made.
  SerialResult result() const {
    if (handle_ == nullptr) return SerialResult::Failed;
    return taken_ ? SerialResult::Ok : SerialResult::Busy;
  }

 private:
  HANDLE handle_ = nullptr;
  bool taken_ = false;
};

DWORD MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<DWORD>(left);
}

class Win32SerialPort final : public SerialPort {
 public:
  Win32SerialPort(HANDLE handle, std::unique_ptr<DeviceClaim> claim, const COMMTIMEOUTS& timeouts)
      : handle_(handle), claim_(std::move(claim)), timeouts_(timeouts) {}
  ~Win32SerialPort() override { CloseHandle(handle_); }
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  SerialResult Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (length > 0) {
      const DWORD left = MillisecondsLeft(deadline);
      if (left == 0) return SerialResult::Timeout;
      // A write's timeout is the time left; the driver ends a write that
      // cannot finish in it with what it wrote.
      if (!SetTimeouts(timeouts_.ReadTotalTimeoutConstant, left)) return SerialResult::Failed;
      DWORD written = 0;
      if (!WriteFile(handle_, data, static_cast<DWORD>(length), &written, nullptr))
        return SerialResult::Failed;
      data += written;
      length -= written;
    }
    return SerialResult::Ok;
  }

  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                    int timeoutMs) override {
    received = 0;
    if (capacity == 0) return SerialResult::Ok;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
      const DWORD left = MillisecondsLeft(deadline);
      DWORD got = 0;
      if (left == 0) {
        // No time to wait: only what is queued already.
        if (!TakeQueued(data, capacity, got)) return SerialResult::Failed;
        received = got;
        return got > 0 ? SerialResult::Ok : SerialResult::Timeout;
      }
      if (!SetTimeouts(std::min(left, kSliceMs), timeouts_.WriteTotalTimeoutConstant))
        return SerialResult::Failed;
      if (!ReadFile(handle_, data, 1, &got, nullptr)) return SerialResult::Failed;
      if (got == 0) continue;  // the slice ran out: look at the clock again
      DWORD more = 0;
      if (!TakeQueued(data + 1, capacity - 1, more)) return SerialResult::Failed;
      received = 1 + more;
      return SerialResult::Ok;
    }
  }

 private:
  // Reads what the driver has queued, up to capacity, without waiting for
  // more: a read of no more than is queued completes at once.
  bool TakeQueued(uint8_t* data, std::size_t capacity, DWORD& got) {
    got = 0;
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle_, &errors, &status)) return false;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(status.cbInQue, capacity));
    if (wanted == 0) return true;
    return ReadFile(handle_, data, wanted, &got, nullptr) != FALSE;
  }

  // The read and write total timeouts, set only when either changes: every
  // SetCommTimeouts is a request to the driver.
  bool SetTimeouts(DWORD readMs, DWORD writeMs) {
    if (timeouts_.ReadTotalTimeoutConstant == readMs && timeouts_.WriteTotalTimeoutConstant == writeMs)
      return true;
    COMMTIMEOUTS wanted = timeouts_;
    wanted.ReadTotalTimeoutConstant = readMs;
    wanted.WriteTotalTimeoutConstant = writeMs;
    if (!SetCommTimeouts(handle_, &wanted)) return false;
    timeouts_ = wanted;
    return true;
  }

  HANDLE handle_;
  std::unique_ptr<DeviceClaim> claim_;  // given up after the port is closed
  COMMTIMEOUTS timeouts_;               // as the driver has them now
};

}  // namespace

SerialResult SerialPort::Open(const std::string& device, int baud,
                              std::unique_ptr<SerialPort>& port) {
  // Before the device is touched: a second open leaves the first one's
  // line alone.
  auto claim = std::make_unique<DeviceClaim>(device);
  if (claim->result() != SerialResult::Ok) return claim->result();
  HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return SerialResult::NotFound;
    // Opened without sharing, so a port that another open holds, in this
    // process or another, refuses the next one; a COM port that exists
    // and refuses an open is one that is in use.
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
      return SerialResult::Busy;
    return SerialResult::Failed;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // Only a serial device has a line state.
  if (!GetCommState(handle, &dcb)) {
    CloseHandle(handle);
    return SerialResult::NotSerial;
  }
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  if (!SetCommState(handle, &dcb)) {
    CloseHandle(handle);
    return SerialResult::Failed;
  }
  // Only total timeouts, never an interval one: a read of one byte ends at
  // its byte or at its timeout, and a write at its last byte or its
  // timeout. Both are set again for each call's time left.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadTotalTimeoutConstant = kSliceMs;
  timeouts.WriteTotalTimeoutConstant = kSliceMs;
  if (!SetCommTimeouts(handle, &timeouts)) {
    CloseHandle(handle);
    return SerialResult::Failed;
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  port = std::make_unique<Win32SerialPort>(handle, std::move(claim), timeouts);
  return SerialResult::Ok;
}

}  // namespace zelcam::sim
