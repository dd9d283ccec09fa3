#include "control/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zelcam {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // close(2)'s own result, which a write error can surface in.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

bool Fail(FileProblem& problem, FileProblemCode code, int error = 0) {
  problem.code = code;
  problem.detail = error != 0 ? std::strerror(error) : "";
  return false;
}

bool SystemFailure(FileProblem& problem, int error) {
  return Fail(problem, FileProblemCode::System, error);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at, which need not exist yet.
bool FollowLinks(std::string path, std::string& target, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        error = errno;
        return false;
      }
      target = path;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof link) {
      error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(link, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  error = ELOOP;
  return false;
}

// The name of this process's copy beside name. The same prefix for every
// process, so that the next save finds what a killed one left; cut so that
// it fits a file name.
std::string TemporaryPrefix(const std::string& name) { return "." + name.substr(0, 200) + ".zelcam-"; }

std::string TemporaryName(const std::string& name) {
  return TemporaryPrefix(name) + std::to_string(getpid());
}

// Copies that earlier saves of this file left when they were killed: their
// processes are gone.
void RemoveLeftovers(int folder, const std::string& name) {
  const int listing = dup(folder);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  const std::string prefix = TemporaryPrefix(name);
  while (const dirent* entry = readdir(entries)) {
    const std::string found = entry->d_name;
    if (found.size() <= prefix.size() || found.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = found.substr(prefix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(number));
    struct stat info {};
    if (kill(pid, 0) != 0 && errno == ESRCH &&
        fstatat(folder, found.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      unlinkat(folder, found.c_str(), 0);
  }
  closedir(entries);
}

// While a named copy exists: the signals that end a process remove it
// first, then take their course.
class RemovedOnSignals {
 public:
  RemovedOnSignals(int folder, const std::string& name) {
    folder_ = folder;
    std::snprintf(name_, sizeof name_, "%s", name.c_str());
    for (std::size_t i = 0; i < kCount; ++i) {
      struct sigaction action {};
      action.sa_handler = &OnSignal;
      sigemptyset(&action.sa_mask);
      installed_[i] = sigaction(kSignals[i], nullptr, &previous_[i]) == 0 &&
                      previous_[i].sa_handler != SIG_IGN &&
                      sigaction(kSignals[i], &action, nullptr) == 0;
    }
  }
  ~RemovedOnSignals() {
    for (std::size_t i = 0; i < kCount; ++i)
      if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    name_[0] = '\0';
  }
  RemovedOnSignals(const RemovedOnSignals&) = delete;
  RemovedOnSignals& operator=(const RemovedOnSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  static constexpr std::size_t kCount = sizeof kSignals / sizeof kSignals[0];
  static void OnSignal(int signal) {
    if (name_[0] != '\0') unlinkat(folder_, name_, 0);
    for (std::size_t i = 0; i < kCount; ++i)
      if (kSignals[i] == signal) sigaction(signal, &previous_[i], nullptr);
    raise(signal);
  }
  // For the handler: one save at a time has a named copy.
  static inline int folder_ = -1;
  static inline char name_[NAME_MAX + 1] = {};
  static inline struct sigaction previous_[kCount] = {};
  bool installed_[kCount] = {};
};

// The signals that end a process, held back while the copy gets its name
// and replaces the file: the two calls between which it has one.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    active_ = pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
  }
  ~SignalsHeld() {
    if (active_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
  bool active_ = false;
};

// A pipe or device: written to as it is; there is nothing to keep, and
// renaming over it would replace it.
bool WriteSpecialFile(int folder, const std::string& name, const struct stat& existing,
                      const std::string& text, FileProblem& problem) {
  struct stat folderInfo {};
  if (fstat(folder, &folderInfo) != 0) return SystemFailure(problem, errno);
  if ((folderInfo.st_mode & S_ISVTX) != 0 && existing.st_uid != geteuid())
    return Fail(problem, FileProblemCode::ForeignSpecialFile);
  Descriptor out(openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!out.valid()) return SystemFailure(problem, errno);
  struct stat opened {};
  if (fstat(out.get(), &opened) != 0) return SystemFailure(problem, errno);
  if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino)
    return SystemFailure(problem, EAGAIN);  // replaced while it was looked at
  if (!WriteAll(out.get(), text)) return SystemFailure(problem, errno);
  if (!out.Close()) return SystemFailure(problem, errno);
  return true;
}

// The new copy's owner and permissions: the replaced file's.
bool TakeOwnerAndMode(int fd, const struct stat& existing, FileProblem& problem) {
  struct stat created {};
  if (fstat(fd, &created) != 0) return SystemFailure(problem, errno);
  if ((created.st_uid != existing.st_uid || created.st_gid != existing.st_gid) &&
      fchown(fd, existing.st_uid, existing.st_gid) != 0)
    return errno == EPERM ? Fail(problem, FileProblemCode::OwnerNotKept)
                          : SystemFailure(problem, errno);
  // After the owner: a change of owner clears the set-id bits.
  if (fchmod(fd, existing.st_mode & 07777) != 0) return SystemFailure(problem, errno);
  return true;
}

// Gives the unnamed copy fd a name in folder. /proc/self/fd is how a process
// without privileges links an O_TMPFILE file; AT_EMPTY_PATH needs them.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
      return true;
    // A copy of this process id that a killed save left.
    if (errno != EEXIST || unlinkat(folder, name.c_str(), 0) != 0) return false;
  }
  return false;
}

bool WriteCopyAndRename(int folder, const std::string& name, const struct stat* existing,
                        const std::string& text, const ReplaceOptions& options,
                        FileProblem& problem) {
  const std::string temporary = TemporaryName(name);
  // A new file gets what the umask leaves of 0666, as any file the user
  // writes; a replaced one its own permissions, set once it is its owner's.
  const mode_t mode = existing != nullptr ? 0600 : 0666;
  Descriptor copy;
  if (options.temporary == ReplaceOptions::Temporary::UnnamedWherePossible)
    copy.Reset(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (copy.valid()) {
    if ((existing != nullptr && !TakeOwnerAndMode(copy.get(), *existing, problem))) return false;
    if (!WriteAll(copy.get(), text) || fsync(copy.get()) != 0) return SystemFailure(problem, errno);
    SignalsHeld held;
    if (LinkUnnamed(copy.get(), folder, temporary)) {
      if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        unlinkat(folder, temporary.c_str(), 0);
        return SystemFailure(problem, error);
      }
      fsync(folder);
      return true;
    }
    // No way to link it here: the named form below.
    copy.Reset();
  } else if (options.temporary == ReplaceOptions::Temporary::UnnamedWherePossible &&
             errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return SystemFailure(problem, errno);
  }

  RemovedOnSignals removed(folder, temporary);
  unlinkat(folder, temporary.c_str(), 0);  // a copy of this process id that a killed save left
  copy.Reset(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode));
  if (!copy.valid()) return SystemFailure(problem, errno);
  bool done = existing == nullptr || TakeOwnerAndMode(copy.get(), *existing, problem);
  if (done && (!WriteAll(copy.get(), text) || fsync(copy.get()) != 0 || !copy.Close()))
    done = SystemFailure(problem, errno);
  if (done && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
    done = SystemFailure(problem, errno);
  if (!done) {
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  fsync(folder);
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& text,
                         FileProblem& problem, const ReplaceOptions& options) {
  problem = {};
  std::string target;
  int error = 0;
  if (!FollowLinks(path.native(), target, error)) return SystemFailure(problem, error);
  const std::string name = NameOf(target);
  if (name.empty() || name == "." || name == "..") return SystemFailure(problem, EISDIR);
  Descriptor folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return SystemFailure(problem, errno);
  struct stat existing {};
  const bool exists = fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return SystemFailure(problem, errno);
  if (exists) {
    // A link made since it was followed is not followed again.
    if (S_ISLNK(existing.st_mode)) return SystemFailure(problem, ELOOP);
    if (S_ISDIR(existing.st_mode)) return SystemFailure(problem, EISDIR);
    if (!S_ISREG(existing.st_mode))
      return WriteSpecialFile(folder.get(), name, existing, text, problem);
    // As cp: a file this user may not write is not replaced (root may).
    if (faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
      return errno == EACCES || errno == EPERM ? Fail(problem, FileProblemCode::WriteProtected)
                                               : SystemFailure(problem, errno);
  }
  RemoveLeftovers(folder.get(), name);
  return WriteCopyAndRename(folder.get(), name, exists ? &existing : nullptr, text, options,
                            problem);
}

}  // namespace zelcam
