// dlopen-based loading for Linux and macOS.
#include <dlfcn.h>

#include "driver/library_loader.h"

namespace zelcam {
namespace {

class DlLibrary final : public LoadedLibrary {
 public:
  explicit DlLibrary(void* handle) : handle_(handle) {}
  ~DlLibrary() override { dlclose(handle_); }
  DlLibrary(const DlLibrary&) = delete;
  DlLibrary& operator=(const DlLibrary&) = delete;

  EntryAddress Resolve(const char* name) const override {
    // POSIX guarantees that a dlsym result for a function may be cast to a
    // function pointer.
    return reinterpret_cast<EntryAddress>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

class DlLoader final : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Open(const std::string& name) override {
    // A name without a slash goes through the loader's search (LD_LIBRARY_PATH,
    // the cache, the system folders); the current directory is not on it.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    return std::make_unique<DlLibrary>(handle);
  }
};

}  // namespace

std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader() {
  return std::make_unique<DlLoader>();
}

}  // namespace zelcam
