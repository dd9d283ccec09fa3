// The order of a save's system calls, which no file's contents show: the
// new copy is on the disk before it replaces the file, and the rename is
// on the disk before the save says it is done. This program's own fsync
// and renameat stand in for the C library's and log each call.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "control/file_replace.h"
#include "support/emulator_process.h"

namespace {
std::vector<std::string>* calls = nullptr;
}

extern "C" int fsync(int fd) {
  struct stat info {};
  if (calls != nullptr && fstat(fd, &info) == 0)
    calls->push_back(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync " + std::to_string(info.st_size));
  return static_cast<int>(syscall(SYS_fsync, fd));
}

// Whether SIGINT and SIGTERM are held back from this thread now.
bool SignalsHeld() {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (calls != nullptr)
    calls->push_back(std::string("rename to ") + to + (SignalsHeld() ? ", signals held" : ""));
  return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}

namespace zelcam::testing {
namespace {

TEST(FileReplaceOrder, TheCopyIsOnTheDiskBeforeItReplacesTheFile) {
  TemporaryFolder folder;
  std::ofstream(folder / "line.json") << "old\n";
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    std::vector<std::string> log;
    calls = &log;
    FileProblem problem;
    const bool replaced = ReplaceFileContents(folder / "line.json", "twelve bytes", problem, {temporary});
    calls = nullptr;
    EXPECT_TRUE(replaced) << DescribeFileProblem(problem);
    // The unnamed copy has a name only from its link to the rename: no
    // signal may end the process between the two. The named one is removed
    // by the signal's handler instead.
    const bool unnamed = temporary == ReplaceOptions::Temporary::UnnamedWherePossible;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "fsync 12", unnamed ? "rename to line.json, signals held" : "rename to line.json",
                       "fsync folder"}));
  }
}

}  // namespace
}  // namespace zelcam::testing
