// A settings file written over what was there: whole or not at all, through
// links, over pipes and other users' files, and when the writer is killed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "control/file_replace.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* entries = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(entries))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(entries);
  }
  return names;
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

bool Replace(const std::string& path, const std::string& text, FileProblem& problem,
             ReplaceOptions options = {}) {
  return ReplaceFileContents(path, text, problem, options);
}

// Runs body in a child process as user and group, and gives its exit code.
int RunAs(uid_t user, gid_t group, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  TemporaryFolder folder;
  FileProblem problem;
};

TEST_F(FileReplace, ANewFileGetsWhatTheUmaskLeaves) {
  const mode_t old = umask(027);
  EXPECT_TRUE(Replace(folder / "new.json", "new\n", problem)) << DescribeFileProblem(problem);
  umask(old);
  EXPECT_EQ(Read(folder / "new.json"), "new\n");
  EXPECT_EQ(Stat(folder / "new.json").st_mode & 07777, 0640u);
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"new.json"});
}

// A file that is replaced keeps who may read it: a line's settings file
// shared with its group stays shared, a private one private.
TEST_F(FileReplace, AReplacedFileKeepsItsPermissions) {
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0705}, mode_t{02664}}) {
      const std::string path = folder / "line.json";
      Write(path, "old\n");
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      EXPECT_TRUE(Replace(path, "new\n", problem, {temporary})) << DescribeFileProblem(problem);
      EXPECT_EQ(Read(path), "new\n");
      EXPECT_EQ(Stat(path).st_mode & 07777, mode);
      EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"});
    }
  }
}

// As an editor saves: the file a link ends at is replaced in its own
// folder, and the link stays a link.
TEST_F(FileReplace, ThroughSymbolicLinksTheFileTheyEndAtIsReplaced) {
  TemporaryFolder elsewhere;
  const std::string target = elsewhere / "golden.json";
  Write(target, "old\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A relative link to a link in another folder, to the file.
  ASSERT_EQ(symlink(target.c_str(), (elsewhere / "current.json").c_str()), 0);
  // (Both temporary folders are in one parent.)
  const std::string relative =
      "../" + elsewhere.path().substr(elsewhere.path().rfind('/') + 1) + "/current.json";
  ASSERT_EQ(symlink(relative.c_str(), (folder / "line.json").c_str()), 0);
  EXPECT_TRUE(Replace(folder / "line.json", "new\n", problem)) << DescribeFileProblem(problem);
  EXPECT_EQ(Read(target), "new\n");
  EXPECT_TRUE(S_ISLNK(Stat(folder / "line.json").st_mode));
  EXPECT_TRUE(S_ISLNK(Stat(elsewhere / "current.json").st_mode));
  EXPECT_TRUE(S_ISREG(Stat(target).st_mode));
  EXPECT_EQ(Stat(target).st_mode & 07777, 0640u);
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"});
  EXPECT_EQ(Names(elsewhere.path()), (std::set<std::string>{"current.json", "golden.json"}));
  // A link to a file not there yet makes the file.
  ASSERT_EQ(symlink((elsewhere / "later.json").c_str(), (folder / "later.json").c_str()), 0);
  EXPECT_TRUE(Replace(folder / "later.json", "later\n", problem)) << DescribeFileProblem(problem);
  EXPECT_EQ(Read(elsewhere / "later.json"), "later\n");
  EXPECT_TRUE(S_ISLNK(Stat(folder / "later.json").st_mode));
}

TEST_F(FileReplace, AFolderIsNoFile) {
  EXPECT_FALSE(Replace(folder.path(), "new\n", problem));
  EXPECT_EQ(problem.code, FileProblemCode::System);
  EXPECT_FALSE(Replace(folder / "missing/line.json", "new\n", problem));
  EXPECT_EQ(problem.code, FileProblemCode::System);
  EXPECT_FALSE(problem.detail.empty());
}

// cp refuses a file its user may not write, and root writes it anyway.
TEST_F(FileReplace, AWriteProtectedFileIsRefusedAsCpRefusesIt) {
  const std::string path = folder / "line.json";
  Write(path, "old\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  if (geteuid() != 0) {
    EXPECT_FALSE(Replace(path, "new\n", problem));
    EXPECT_EQ(problem.code, FileProblemCode::WriteProtected);
    EXPECT_EQ(Read(path), "old\n");
    return;
  }
  ASSERT_EQ(chown(folder.path().c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
  const int refused = RunAs(kNobody, kNoGroup, [&] {
    FileProblem asNobody;
    return !Replace(path, "new\n", asNobody) && asNobody.code == FileProblemCode::WriteProtected ? 0 : 1;
  });
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Read(path), "old\n");
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"});
  EXPECT_TRUE(Replace(path, "new\n", problem)) << "root, as cp";
  EXPECT_EQ(Read(path), "new\n");
}

// Root saving over a user's file leaves it the user's, and its mode.
TEST_F(FileReplace, TheReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  const std::string path = folder / "line.json";
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    Write(path, "old\n");
    ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    EXPECT_TRUE(Replace(path, "new\n", problem, {temporary})) << DescribeFileProblem(problem);
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(Stat(path).st_uid, kNobody);
    EXPECT_EQ(Stat(path).st_gid, kNoGroup);
    EXPECT_EQ(Stat(path).st_mode & 07777, 0604u);
  }
  // A user who may not give the copy the owner of the file in a folder of
  // hers does not replace it with one of her own.
  ASSERT_EQ(chown(folder.path().c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const int kept = RunAs(kNobody, kNoGroup, [&] {
    FileProblem asNobody;
    return !Replace(path, "hers\n", asNobody) && asNobody.code == FileProblemCode::OwnerNotKept ? 0 : 1;
  });
  EXPECT_EQ(kept, 0);
  EXPECT_EQ(Stat(path).st_uid, 0u);
  EXPECT_EQ(Read(path), "new\n");
}

// Reads the pipe at path until its writer closes it.
std::string ReadPipe(int fd) {
  std::string text;
  char buffer[256];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A pipe or device is written to as it is; but one that another user left
// in a shared folder such as /tmp would hand her the settings, and is not.
TEST_F(FileReplace, APipeIsWrittenToUnlessAnotherUserPlantedItInASharedFolder) {
  ASSERT_EQ(chmod(folder.path().c_str(), 01777), 0);
  const std::string pipe = folder / "line.json";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  {
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(Replace(pipe, "to my own pipe\n", problem)) << DescribeFileProblem(problem);
    fcntl(reader, F_SETFL, 0);
    EXPECT_EQ(ReadPipe(reader), "to my own pipe\n");
    close(reader);
  }
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's pipe";
  ASSERT_EQ(chown(pipe.c_str(), kNobody, kNoGroup), 0);
  // Refused before it is opened: with no reader the open would wait for
  // ever (here, until the alarm ends the child that tries).
  const int refused = RunAs(0, 0, [&] {
    alarm(10);
    FileProblem planted;
    return !Replace(pipe, "secret\n", planted) && planted.code == FileProblemCode::ForeignSpecialFile ? 0 : 1;
  });
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(S_ISFIFO(Stat(pipe).st_mode));
  // In a folder that is not shared, the pipe's owner is the folder's
  // business.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(Replace(pipe, "private folder\n", problem)) << DescribeFileProblem(problem);
  fcntl(reader, F_SETFL, 0);
  EXPECT_EQ(ReadPipe(reader), "private folder\n");
  close(reader);
}

// A write that fails part way (a full disk, a quota; here a file-size limit)
// leaves the file as it was and nothing beside it.
TEST_F(FileReplace, AFailedWriteKeepsTheFileThatWasThere) {
  const std::string path = folder / "line.json";
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    Write(path, "old\n");
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      FileProblem failed;
      _exit(!ReplaceFileContents(path, std::string(10000, 'x'), failed, {temporary}) &&
                    failed.code == FileProblemCode::System
                ? 0
                : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"});
  }
}

// What a save killed by SIGKILL left beside the file (its process gone) is
// removed by the next save of that file; a copy whose process still runs,
// and another file's, are not.
TEST_F(FileReplace, TheNextSaveRemovesWhatAKilledOneLeft) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".line.json.zelcam-" + std::to_string(gone);
  Write(folder / dead, "half\n");
  Write(folder / ".line.json.zelcam-1", "init still runs\n");
  Write(folder / (".other.json.zelcam-" + std::to_string(gone)), "another file's\n");
  Write(folder / "line.json", "old\n");
  EXPECT_TRUE(Replace(folder / "line.json", "new\n", problem)) << DescribeFileProblem(problem);
  EXPECT_EQ(Names(folder.path()),
            (std::set<std::string>{"line.json", ".line.json.zelcam-1",
                                   ".other.json.zelcam-" + std::to_string(gone)}));
}

// A process id comes round again: what a killed save of this id left is
// in the way of this save's copy, and goes.
TEST_F(FileReplace, ACopyThatAKilledSaveOfThisProcessIdLeftIsReplaced) {
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    const std::string path = folder / "line.json";
    Write(path, "old\n");
    Write(folder / (".line.json.zelcam-" + std::to_string(getpid())), "half\n");
    EXPECT_TRUE(Replace(path, "new\n", problem, {temporary})) << DescribeFileProblem(problem);
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"});
  }
}

// With the copies' prefix but no copy: names that no process number ends,
// however long, and what is not a plain file, even of a process that is
// gone, are someone else's: left as they are, and the save goes on.
TEST_F(FileReplace, WhatBesideItIsNoCopyIsLeftAlone) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string link = ".line.json.zelcam-" + std::to_string(gone);
  const std::set<std::string> planted = {".line.json.zelcam-", ".line.json.zelcam-12x",
                                         ".line.json.zelcam-123456789012345678901234567890", link};
  for (const std::string& name : planted)
    if (name != link) Write(folder / name, "not a copy\n");
  ASSERT_EQ(symlink("elsewhere", (folder / link).c_str()), 0);
  Write(folder / "line.json", "old\n");
  EXPECT_TRUE(Replace(folder / "line.json", "new\n", problem)) << DescribeFileProblem(problem);
  EXPECT_EQ(Read(folder / "line.json"), "new\n");
  std::set<std::string> expected = planted;
  expected.insert("line.json");
  EXPECT_EQ(Names(folder.path()), expected);
}

// A save killed at any moment leaves the file wholly old or wholly new, and
// nothing beside it: the unnamed copy has a name only between two calls
// that hold SIGINT and SIGTERM back, the named one is removed on the way
// out; what SIGKILL leaves, the next save removes.
TEST_F(FileReplace, AKilledSaveLeavesTheFileWholeAndNothingBesideIt) {
  const std::string path = folder / "line.json";
  const std::string oldText(1 << 22, 'o'), newText(1 << 22, 'n');
  std::mt19937 random(12345);
  for (const auto temporary : {ReplaceOptions::Temporary::UnnamedWherePossible, ReplaceOptions::Temporary::Named}) {
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
      for (int round = 0; round < 6; ++round) {
        Write(path, oldText);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
          close(ready[0]);
          ssize_t ignored = write(ready[1], "r", 1);
          (void)ignored;
          for (int i = 0;; ++i) {
            FileProblem written;
            ReplaceFileContents(path, i % 2 == 0 ? newText : oldText, written, {temporary});
          }
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended by the signal";
        const std::string left = Read(path);
        EXPECT_TRUE(left == oldText || left == newText) << "a file of " << left.size() << " bytes";
        const std::set<std::string> names = Names(folder.path());
        if (signal == SIGKILL) {
          // Nothing runs on SIGKILL: a copy killed between getting its name
          // and replacing the file stays, for the next save to remove.
          EXPECT_LE(names.size(), 2u);
          EXPECT_TRUE(Replace(path, "next\n", problem)) << DescribeFileProblem(problem);
        }
        EXPECT_EQ(Names(folder.path()), std::set<std::string>{"line.json"})
            << "signal " << signal << ", round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace zelcam::testing
