// LoadLibraryExA-based loading for Windows.
#include <windows.h>

#include "driver/library_loader.h"

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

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

class Win32Loader final : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Open(const std::string& name) override {
    // The application's folder and the system folders only: a copy planted
    // in the current directory is never picked up.
    HMODULE module =
        LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
      const DWORD error = GetLastError();
      char text[256] = {};
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, sizeof text, nullptr);
      lastFailure_ = "error " + std::to_string(error) + ": " + text;
      while (!lastFailure_.empty() && (lastFailure_.back() == '\n' || lastFailure_.back() == '\r'))
        lastFailure_.pop_back();
      return nullptr;
    }
    return std::make_unique<Win32Library>(module);
  }
  std::string SearchDescription() const override {
    return "the application's folder, then the system folders; never the current directory";
  }
  std::string LastFailure() const override { return lastFailure_; }

 private:
  std::string lastFailure_;
};

}  // namespace

std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader() {
  return std::make_unique<Win32Loader>();
}

}  // namespace zelcam
