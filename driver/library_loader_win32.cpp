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
    if (module == nullptr) return nullptr;
    return std::make_unique<Win32Library>(module);
  }
};

}  // namespace

std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader() {
  return std::make_unique<Win32Loader>();
}

}  // namespace zelcam
