// Win32 serial line: CreateFile, SetCommState, SetCommTimeouts.
#include <windows.h>

#include "serial/serial_port.h"

namespace zelcam::sim {
namespace {

class Win32SerialPort final : public SerialPort {
 public:
  explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}
  ~Win32SerialPort() override { CloseHandle(handle_); }
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  SerialResult Write(const uint8_t* data, std::size_t length, int timeoutMs) override {
    if (!SetTimeouts(0, static_cast<DWORD>(timeoutMs))) return SerialResult::Failed;
    while (length > 0) {
      DWORD written = 0;
      if (!WriteFile(handle_, data, static_cast<DWORD>(length), &written, nullptr))
        return SerialResult::Failed;
      if (written == 0) return SerialResult::Timeout;
      data += written;
      length -= written;
    }
    return SerialResult::Ok;
  }

  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                    int timeoutMs) override {
    received = 0;
    // Return as soon as one byte has arrived, or after timeoutMs.
    if (!SetTimeouts(static_cast<DWORD>(timeoutMs), 0)) return SerialResult::Failed;
    DWORD got = 0;
    if (!ReadFile(handle_, data, static_cast<DWORD>(capacity), &got, nullptr))
      return SerialResult::Failed;
    if (got == 0) return SerialResult::Timeout;
    received = got;
    return SerialResult::Ok;
  }

 private:
  bool SetTimeouts(DWORD readMs, DWORD writeMs) {
    COMMTIMEOUTS timeouts{};
    if (readMs > 0) {
      timeouts.ReadIntervalTimeout = MAXDWORD;
      timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
      timeouts.ReadTotalTimeoutConstant = readMs;
    }
    timeouts.WriteTotalTimeoutConstant = writeMs;
    return SetCommTimeouts(handle_, &timeouts) != 0;
  }

  HANDLE handle_;
};

}  // namespace

SerialResult SerialPort::Open(const std::string& device, int baud,
                              std::unique_ptr<SerialPort>& port) {
  HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return SerialResult::NotFound;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
      return SerialResult::Denied;
    return SerialResult::Failed;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) {
    CloseHandle(handle);
    return SerialResult::Failed;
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
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  port = std::make_unique<Win32SerialPort>(handle);
  return SerialResult::Ok;
}

}  // namespace zelcam::sim
