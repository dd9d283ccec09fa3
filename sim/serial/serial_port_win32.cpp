// Win32 serial line with overlapped I/O: a read waits for EV_RXCHAR and
// takes what ClearCommError reports queued, so it returns as soon as reply
// bytes are there; every deadline is kept by a wait, never by the driver's
// interpretation of COMMTIMEOUTS.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "serial/serial_port.h"

namespace zelcam::sim {
namespace {

using Clock = std::chrono::steady_clock;

// An event for one overlapped operation at a time.
class Overlapped {
 public:
  Overlapped() { overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() {
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
  }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;
  bool ok() const { return overlapped_.hEvent != nullptr; }
  OVERLAPPED* Fresh() {
    const HANDLE event = overlapped_.hEvent;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event;
    ResetEvent(event);
    return &overlapped_;
  }
  HANDLE event() const { return overlapped_.hEvent; }

 private:
  OVERLAPPED overlapped_{};
};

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
  Win32SerialPort(HANDLE handle, std::unique_ptr<DeviceClaim> claim)
      : handle_(handle), claim_(std::move(claim)) {}
  ~Win32SerialPort() override {
    CancelIo(handle_);
    CloseHandle(handle_);
  }
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;
  bool ok() const { return io_.ok() && wait_.ok(); }

  SerialResult Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (length > 0) {
      DWORD written = 0;
      OVERLAPPED* overlapped = io_.Fresh();
      const BOOL started = WriteFile(handle_, data, static_cast<DWORD>(length), nullptr, overlapped);
      const SerialResult result = Finish(started, overlapped, deadline, written);
      if (result != SerialResult::Ok) return result;
      data += written;
      length -= written;
      if (written == 0 && MillisecondsLeft(deadline) == 0) return SerialResult::Timeout;
    }
    return SerialResult::Ok;
  }

  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                    int timeoutMs) override {
    received = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      DWORD errors = 0;
      COMSTAT status{};
      if (!ClearCommError(handle_, &errors, &status)) return SerialResult::Failed;
      if (status.cbInQue > 0) {
        // Queued already: with the read timeouts of Open this completes at
        // once with what is there.
        DWORD got = 0;
        const DWORD wanted = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(capacity));
        OVERLAPPED* overlapped = io_.Fresh();
        const BOOL started = ReadFile(handle_, data, wanted, nullptr, overlapped);
        const SerialResult result = Finish(started, overlapped, deadline, got);
        if (result != SerialResult::Ok) return result;
        if (got > 0) {
          received = got;
          return SerialResult::Ok;
        }
      }
      const DWORD left = MillisecondsLeft(deadline);
      if (left == 0) return SerialResult::Timeout;
      // Wait for a byte to arrive. A short slice, so a character event lost
      // between the check above and this wait costs at most that long.
      DWORD events = 0;
      OVERLAPPED* overlapped = wait_.Fresh();
      if (WaitCommEvent(handle_, &events, overlapped)) continue;
      if (GetLastError() != ERROR_IO_PENDING) return SerialResult::Failed;
      const DWORD waited = WaitForSingleObject(wait_.event(), std::min<DWORD>(left, 20));
      if (waited != WAIT_OBJECT_0) {
        // Nothing yet: stop the wait before looking again.
        DWORD ignored = 0;
        if (!Cancel(overlapped, ignored)) return SerialResult::Failed;
      }
    }
  }

 private:
  // Completes an overlapped ReadFile or WriteFile by the deadline; a late
  // one is cancelled and counts as a timeout.
  SerialResult Finish(BOOL started, OVERLAPPED* overlapped, Clock::time_point deadline,
                      DWORD& transferred) {
    transferred = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING) return SerialResult::Failed;
    const DWORD waited = WaitForSingleObject(overlapped->hEvent, MillisecondsLeft(deadline));
    if (waited != WAIT_OBJECT_0) {
      if (!Cancel(overlapped, transferred)) return SerialResult::Failed;
      return transferred > 0 ? SerialResult::Ok : SerialResult::Timeout;
    }
    if (!GetOverlappedResult(handle_, overlapped, &transferred, FALSE)) return SerialResult::Failed;
    return SerialResult::Ok;
  }

  // Cancels a pending operation and waits, briefly, for it to end; a driver
  // that does not end it within a second has failed the line.
  bool Cancel(OVERLAPPED* overlapped, DWORD& transferred) {
    CancelIoEx(handle_, overlapped);
    if (WaitForSingleObject(overlapped->hEvent, 1000) != WAIT_OBJECT_0) return false;
    GetOverlappedResult(handle_, overlapped, &transferred, FALSE);
    return true;
  }

  HANDLE handle_;
  std::unique_ptr<DeviceClaim> claim_;  // given up after the port is closed
  Overlapped io_;
  Overlapped wait_;
};

}  // namespace

SerialResult SerialPort::Open(const std::string& device, int baud,
                              std::unique_ptr<SerialPort>& port) {
  // Before the device is touched: a second open leaves the first one's
  // line alone.
  auto claim = std::make_unique<DeviceClaim>(device);
  if (claim->result() != SerialResult::Ok) return claim->result();
  HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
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
  // Reads return at once with what is queued (the one COMMTIMEOUTS form
  // every serial driver honours); writes have no driver timeout. The waits
  // above keep every deadline.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (!SetCommTimeouts(handle, &timeouts) || !SetCommMask(handle, EV_RXCHAR)) {
    CloseHandle(handle);
    return SerialResult::Failed;
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  auto opened = std::make_unique<Win32SerialPort>(handle, std::move(claim));
  if (!opened->ok()) return SerialResult::Failed;
  port = std::move(opened);
  return SerialResult::Ok;
}

}  // namespace zelcam::sim
