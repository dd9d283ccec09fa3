// An in-process LibraryLoader for tests: serves a table of exports and counts
// what the binding asks of it.
#ifndef ZELCAM_TESTS_FAKE_LIBRARY_LOADER_H
#define ZELCAM_TESTS_FAKE_LIBRARY_LOADER_H

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "driver/library_loader.h"

namespace zelcam::testing {

struct LoaderLog {
  int opens = 0;     // successful loads
  int unloads = 0;   // libraries destroyed
  int resolves = 0;  // Resolve calls
  bool loaded = false;
};

class FakeLibraryLoader final : public LibraryLoader {
 public:
  // Transparent comparison: looking up a name allocates nothing.
  using Exports = std::map<std::string, EntryAddress, std::less<>>;

  // available = false makes every Open fail, as for a missing library.
  FakeLibraryLoader(Exports exports, LoaderLog& log, bool available = true)
      : exports_(std::move(exports)), log_(log), available_(available) {}

  std::unique_ptr<LoadedLibrary> Open(const std::string&) override {
    if (!available_) return nullptr;
    ++log_.opens;
    log_.loaded = true;
    return std::make_unique<Library>(exports_, log_);
  }

 private:
  class Library final : public LoadedLibrary {
   public:
    Library(const Exports& exports, LoaderLog& log) : exports_(exports), log_(log) {}
    ~Library() override {
      ++log_.unloads;
      log_.loaded = false;
    }
    EntryAddress Resolve(const char* name) const override {
      ++log_.resolves;
      const auto found = exports_.find(std::string_view(name));
      return found == exports_.end() ? nullptr : found->second;
    }

   private:
    const Exports& exports_;
    LoaderLog& log_;
  };

  Exports exports_;
  LoaderLog& log_;
  bool available_;
};

}  // namespace zelcam::testing

#endif
