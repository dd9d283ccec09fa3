// Loading for Windows. A bare name is looked for, in this order, in the
// application's folder, the system folder, the Windows folder and the
// absolute folders of PATH: Windows' own search, without the current
// directory. Each candidate is loaded by its full path, so the result does
// not depend on which LoadLibraryEx search flags this Windows knows.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "driver/library_loader.h"

namespace zelcam {
namespace {

class Win32Library final : public LoadedLibrary {
 public:
  explicit Win32Library(HMODULE module) : module_(module) {}
  ~Win32Library() override { FreeLibrary(module_); }
  Win32Library(const Win32Library&) = delete;
  Win32Library& operator=(const Win32Library&) = delete;

  EntryAddress Resolve(const char* name) const override {
    return reinterpret_cast<EntryAddress>(
        reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// "C:\x", "\\server\share\x" or "\x" (the current drive's root): a place
// that does not depend on the current directory.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && IsSlash(path[2])) return true;
  return !path.empty() && IsSlash(path[0]);
}

bool HasFolder(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

std::string ApplicationFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::string FromSystem(UINT (WINAPI* query)(LPSTR, UINT)) {
  char path[MAX_PATH] = {};
  const UINT length = query(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders = {ApplicationFolder(), FromSystem(&GetSystemDirectoryA),
                                      FromSystem(&GetWindowsDirectoryA)};
  const DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (size > 0) {
    std::string path(size, '\0');
    path.resize(GetEnvironmentVariableA("PATH", path.data(), size));
    size_t start = 0;
    while (start <= path.size()) {
      const size_t end = std::min(path.find(';', start), path.size());
      std::string folder = path.substr(start, end - start);
      if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
        folder = folder.substr(1, folder.size() - 2);
      // An empty or relative element would mean the current directory.
      if (IsAbsolute(folder)) folders.push_back(folder);
      start = end + 1;
    }
  }
  std::vector<std::string> usable;
  for (std::string& folder : folders) {
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty()) usable.push_back(folder);
  }
  return usable;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ErrorText(DWORD error) {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                 sizeof text, nullptr);
  std::string result = "error " + std::to_string(error) + ": " + text;
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

class Win32Loader final : public LibraryLoader {
 public:
  Win32Loader() {
    // What the driver library itself needs is never taken from the current
    // directory either: the application's folder, searched first anyway,
    // takes its place. (An empty name, the documented way to drop it, is
    // not honoured everywhere: Wine then keeps the current directory.)
    const std::string folder = ApplicationFolder();
    SetDllDirectoryA(folder.c_str());
  }

  std::unique_ptr<LoadedLibrary> Open(const std::string& name) override {
    lastFailure_.clear();
    if (HasFolder(name)) {
      if (!IsAbsolute(name)) {
        lastFailure_ = "a relative path is not loaded";
        return nullptr;
      }
      return LoadFile(name);
    }
    for (const std::string& folder : SearchFolders()) {
      const std::string path = folder + "\\" + name;
      if (!IsFile(path)) continue;
      // A copy that does not load (another architecture, a missing
      // dependency) leaves the search going, as Windows' own does.
      if (auto library = LoadFile(path)) return library;
    }
    if (lastFailure_.empty()) lastFailure_ = ErrorText(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string SearchDescription() const override {
    return "the application's folder, the system folders, then PATH; never the current directory";
  }
  std::string LastFailure() const override { return lastFailure_; }

 private:
  std::unique_ptr<LoadedLibrary> LoadFile(const std::string& path) {
    // Its own dependencies are looked for beside it first.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
      if (lastFailure_.empty()) lastFailure_ = path + ": " + ErrorText(GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32Library>(module);
  }

  std::string lastFailure_;
};

}  // namespace

std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader() {
  return std::make_unique<Win32Loader>();
}

}  // namespace zelcam
