/*
 * Writes the new contents to a copy beside the target and moves it over the target once it is
 * flushed and closed, so the old contents stay in place until that last step. ReplaceFileContents
 * turns away directories and read-only files, clears copies whose process has ended, then writes
 * its own through WrittenFile. The process id at the end of a copy's name ties it to its writer,
 * and a failed write or move deletes the copy.
 */
#include "control/file_replace.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace zelcam {
namespace {

std::string WindowsErrorText(DWORD code) {
  char text[256] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, sizeof text, nullptr);
  std::string message(text, length);
  // System messages end in a period and a line break: "Access is denied.\r\n" becomes "Access is
  // denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "Windows error " + std::to_string(code) : message;
}

bool SystemFailure(FileProblem& problem, DWORD code) {
  problem.code = FileProblemCode::System;
  problem.detail = WindowsErrorText(code);
  return false;
}

// Owns the handle of a file it creates. CREATE_NEW fails if the name is taken, and share mode 0
// keeps others from opening the file until Close.
class WrittenFile {
 public:
  explicit WrittenFile(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~WrittenFile() { Close(); }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool WriteAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD wrote = 0;
      // WriteFile takes a 32-bit length, so a long text goes out in pieces of at most 1 MiB.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
      if (!WriteFile(handle_, text.data() + done, chunk, &wrote, nullptr) || wrote == 0)
        return false;
      done += wrote;
    }
    // Flushed before the caller's move, so that the target's name is not given to data still in
    // the cache.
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

// Every process's copy of one file has this prefix, so that the next save
// finds what a killed one left.
std::wstring TemporaryPrefix(const std::filesystem::path& path) {
  return path.parent_path().native() + (path.has_parent_path() ? L"\\" : L"") + L"." +
         path.filename().native().substr(0, 200) + L".zelcam-";
}

bool ProcessIsGone(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  // ERROR_INVALID_PARAMETER is the answer for an id that no process has. Another error, such as
  // access denied, counts as a running process, and its copy stays.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while someone holds a handle to it, but its object is
  // then signalled.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Copies that earlier saves of this file left when they were killed.
void RemoveLeftovers(const std::filesystem::path& path) {
  const std::wstring prefix = TemporaryPrefix(path);
  const std::wstring folder = path.has_parent_path() ? path.parent_path().native() + L"\\" : L"";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::wstring namePrefix = prefix.substr(folder.size());
  do {
    const std::wstring name = found.cFileName;
    // The search can also match a file's short name, so the long name may be shorter than the
    // prefix; min keeps substr from throwing.
    const std::wstring number = name.substr(std::min(name.size(), namePrefix.size()));
    // Nine digits at most keep stoul and the DWORD from overflowing.
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of(L"0123456789") != std::wstring::npos)
      continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        ProcessIsGone(static_cast<DWORD>(std::stoul(number))))
      DeleteFileW((folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& text,
                         FileProblem& problem, const ReplaceOptions&) {
  problem = {};
  // As copy: a read-only file is not replaced.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SystemFailure(problem, ERROR_DIRECTORY);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      problem.code = FileProblemCode::WriteProtected;
      return false;
    }
  }
  RemoveLeftovers(path);
  const std::wstring part = TemporaryPrefix(path) + std::to_wstring(GetCurrentProcessId());
  DeleteFileW(part.c_str());  // a copy of this process id that a killed save left
  WrittenFile file(part);
  if (!file.IsOpen()) return SystemFailure(problem, GetLastError());
  bool done = file.WriteAll(text);
  // Read before Close, which can overwrite the thread's last error.
  DWORD code = done ? 0 : GetLastError();
  // Closed even after a failed write: the unshared handle would block both the move and the delete
  // below.
  if (!file.Close() && done) {
    done = false;
    code = GetLastError();
  }
  if (done && !MoveFileExW(part.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    done = false;
    code = GetLastError();
  }
  if (!done) {
    DeleteFileW(part.c_str());
    return SystemFailure(problem, code);
  }
  return true;
}

}  // namespace zelcam
