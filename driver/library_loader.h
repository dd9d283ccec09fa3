// Run-time loading of a shared library, one implementation per platform.
#ifndef ZELCAM_DRIVER_LIBRARY_LOADER_H
#define ZELCAM_DRIVER_LIBRARY_LOADER_H

#include <memory>
#include <string>

namespace zelcam {

// Any exported function, before it is cast to its real type.
using EntryAddress = void (*)();

// A loaded library; destroying it unloads the library.
class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;
  // Address of the exported name, or null when the library lacks it.
  virtual EntryAddress Resolve(const char* name) const = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Null when the library cannot be loaded.
  virtual std::unique_ptr<LoadedLibrary> Open(const std::string& name) = 0;
  // How a bare name is searched for, and why the last Open failed, for the
  // line a user reads when no driver loads.
  virtual std::string SearchDescription() const { return "the loader's search"; }
  virtual std::string LastFailure() const { return "not found"; }
};

// The platform's loader. A bare file name is looked up by the platform's
// library search (never in the current directory).
std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader();

}  // namespace zelcam

#endif
