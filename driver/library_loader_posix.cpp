// dlopen-based loading for Linux and macOS.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // dlinfo
#endif
#include <dlfcn.h>
#include <glob.h>
#include <unistd.h>
#if defined(__linux__)
#include <link.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

std::vector<std::string> Split(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(separators, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The loader takes an empty element of LD_LIBRARY_PATH ("/x:", ":/x",
// "/x::/y") for the current directory, which the user rarely means: a
// variable extended while unset gives one. A relative element ("lib", ".")
// is a folder the user named, and is searched as the loader would.
std::size_t EmptyElementCount(const char* searchPath) {
  if (searchPath == nullptr) return 0;
  std::size_t count = 0;
  for (const std::string& element : Split(searchPath, ":;"))
    if (element.empty()) ++count;
  return count;
}

#if defined(__linux__)
// The folders the loader searches after LD_LIBRARY_PATH: its built-in
// system folders, then those configured in /etc/ld.so.conf.
std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  if (void* self = dlopen(nullptr, RTLD_NOW)) {
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
      std::vector<unsigned char> storage(size.dls_size);
      auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
      *info = size;
      if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(self, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i)
          if (info->dls_serpath[i].dls_flags & LA_SER_DEFAULT)
            folders.emplace_back(info->dls_serpath[i].dls_name);
    }
    dlclose(self);
  }
  std::vector<std::string> configs{"/etc/ld.so.conf"};
  for (std::size_t i = 0; i < configs.size() && i < 64; ++i) {
    std::ifstream in(configs[i]);
    std::string line;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
      if (line.rfind("include", 0) == 0) {
        std::string pattern = line.substr(line.find_first_not_of(" \t", 7));
        glob_t matches{};
        if (glob(pattern.c_str(), 0, nullptr, &matches) == 0)
          for (std::size_t m = 0; m < matches.gl_pathc; ++m) configs.emplace_back(matches.gl_pathv[m]);
        globfree(&matches);
      } else if (line[0] == '/') {
        folders.push_back(line);
      }
    }
  }
  return folders;
}
#endif

class DlLoader final : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Open(const std::string& name) override {
    void* handle = nullptr;
    const char* searchPath = std::getenv("LD_LIBRARY_PATH");
    skippedElements_ = 0;
    if (name.find('/') != std::string::npos || EmptyElementCount(searchPath) == 0) {
      // A bare name goes through the loader's own search (LD_LIBRARY_PATH,
      // the cache, the system folders), which then never reaches the
      // current directory unless the variable names it.
      handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
      // The loader would look in the current directory, and a library's
      // constructor runs as it loads: search the same folders here, in the
      // same order, without the empty elements, and load by path.
      skippedElements_ = EmptyElementCount(searchPath);
      std::vector<std::string> folders;
      for (const std::string& element : Split(searchPath, ":;"))
        if (!element.empty()) folders.push_back(element);
#if defined(__linux__)
      for (std::string& folder : SystemFolders()) folders.push_back(std::move(folder));
#endif
      for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        if (access(path.c_str(), R_OK) != 0) continue;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) break;
      }
    }
    if (handle == nullptr) {
      const char* reason = dlerror();
      lastFailure_ = reason != nullptr ? reason : name + ": not found in any of those folders";
      return nullptr;
    }
    return std::make_unique<DlLibrary>(handle);
  }
  std::string SearchDescription() const override {
    std::string skipped;
    if (skippedElements_ == 1)
      skipped = " (its empty element skipped: it would mean the current directory)";
    else if (skippedElements_ > 1)
      skipped = " (its " + std::to_string(skippedElements_) +
                " empty elements skipped: they would mean the current directory)";
    return "LD_LIBRARY_PATH" + skipped +
           ", then the system's library folders; never the current directory unless "
           "LD_LIBRARY_PATH names it";
  }
  std::string LastFailure() const override { return lastFailure_; }

 private:
  std::string lastFailure_;
  std::size_t skippedElements_ = 0;
};

}  // namespace

std::unique_ptr<LibraryLoader> MakePlatformLibraryLoader() {
  return std::make_unique<DlLoader>();
}

}  // namespace zelcam
