/*
 * Writes text to a temporary file next to the target, then renames it into place.
 * ReplaceFileContents makes the temporary name and hands it to WriteAndRename, which has a Windows
 * and a POSIX form, each with its own WrittenFile. The order is create, write, flush, close,
 * rename; the first error becomes the message, and a temporary file already created is deleted.
 */
#include "ctl/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zelcam::ctl {
namespace {

#if defined(_WIN32)

std::string WindowsErrorText(DWORD code) {
  char text[256] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, sizeof text, nullptr);
  std::string message(text, length);
  // The system's text usually ends in a full stop and line break, trimmed so it can sit inside a
  // longer message; when there is no text, the code's number stands in.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "Windows error " + std::to_string(code) : message;
}

class WrittenFile {
 public:
  explicit WrittenFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~WrittenFile() { Close(); }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool WriteAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD wrote = 0;
      // WriteFile takes a 32-bit count, so pieces are at most 1 MiB: 2.5 MiB goes out in three.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
      if (!WriteFile(handle_, text.data() + done, chunk, &wrote, nullptr) || wrote == 0)
        return false;
      done += wrote;
    }
    return FlushFileBuffers(handle_) != 0;
  }
  bool Close() {
    if (!IsOpen()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

bool WriteAndRename(const std::string& part, const std::string& path, const std::string& text,
                    std::string& error) {
  WrittenFile file(part);
  if (!file.IsOpen()) {
    error = WindowsErrorText(GetLastError());
    return false;
  }
  bool done = file.WriteAll(text);
  // Taken before Close, which may overwrite the thread's last error.
  DWORD code = done ? 0 : GetLastError();
  // The handle shares nothing, so it must be closed before the file can be renamed or deleted.
  if (!file.Close() && done) {
    done = false;
    code = GetLastError();
  }
  if (done && !MoveFileExA(part.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    done = false;
    code = GetLastError();
  }
  if (!done) {
    DeleteFileA(part.c_str());
    error = WindowsErrorText(code);
  }
  return done;
}

// The process id keeps two runs saving to one path from sharing a temporary file; staying in the
// target's directory lets the rename work without a copy.
std::string PartName(const std::string& path) {
  return path + ".part" + std::to_string(GetCurrentProcessId());
}

#else

class WrittenFile {
 public:
  // A new file of this name, or none.
  WrittenFile(const std::string& path, mode_t mode)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)) {}
  // What is there already.
  explicit WrittenFile(const std::string& path) : fd_(open(path.c_str(), O_WRONLY | O_CLOEXEC)) {}
  ~WrittenFile() { Close(); }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool WriteAll(const std::string& text, bool durable = true) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // A write of nothing sets no errno, so one is supplied for the caller's message.
        if (wrote == 0) errno = EIO;
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    // fsync fails on a pipe, so device writes pass durable as false.
    return !durable || fsync(fd_) == 0;
  }
  bool SetMode(mode_t mode) { return fchmod(fd_, mode) == 0; }
  bool Close() {
    if (fd_ < 0) return true;
    const bool closed = close(fd_) == 0;
    // Cleared even when close fails: the number may already belong to another file, and the
    // destructor must not close it again.
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

bool WriteAndRename(const std::string& part, const std::string& path, const std::string& text,
                    std::string& error) {
  // A file that is replaced keeps its permissions; a new one gets the
  // umask's, as any file the user writes.
  struct stat existing;
  const bool replacing = stat(path.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/stdout, a FIFO) is written to as it is:
    // there is nothing to keep, and renaming over it would replace it.
    WrittenFile device(path);
    bool done = device.IsOpen() && device.WriteAll(text, false);
    int code = done ? 0 : errno;
    if (device.IsOpen() && !device.Close() && done) {
      done = false;
      code = errno;
    }
    if (!done) error = std::strerror(code);
    return done;
  }
  WrittenFile file(part, 0666);
  if (!file.IsOpen()) {
    error = std::strerror(errno);
    return false;
  }
  // The umask trims the 0666 asked for at creation but not fchmod, so a replaced file's mode is
  // copied exactly: 0100640 & 07777 gives 0640. A failure here skips the write.
  bool done = !replacing || file.SetMode(existing.st_mode & 07777);
  done = done && file.WriteAll(text);
  int code = done ? 0 : errno;
  if (!file.Close() && done) {
    done = false;
    code = errno;
  }
  if (done && std::rename(part.c_str(), path.c_str()) != 0) {
    done = false;
    code = errno;
  }
  if (!done) {
    // Reached only once this call has created the file, since O_EXCL refuses a name that exists.
    unlink(part.c_str());
    error = std::strerror(code);
  }
  return done;
}

std::string PartName(const std::string& path) {
  return path + ".part" + std::to_string(getpid());
}

#endif

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& text, std::string& error) {
  return WriteAndRename(PartName(path), path, text, error);
}

}  // namespace zelcam::ctl
