// Writing a file that may already hold something worth keeping: a settings
// file replaced whole or not at all, one implementation per platform.
#ifndef ZELCAM_CONTROL_FILE_REPLACE_H
#define ZELCAM_CONTROL_FILE_REPLACE_H

#include <filesystem>
#include <string>

namespace zelcam {

enum class FileProblemCode {
  None,
  WriteProtected,      // the file may not be written (as cp refuses it)
  ForeignSpecialFile,  // a pipe or device of another user in a shared (sticky) folder
  OwnerNotKept,        // the new copy could not be given the replaced file's owner
  System,              // detail: the system's reason
  Count
};

struct FileProblem {
  FileProblemCode code = FileProblemCode::None;
  std::string detail;
};

// The English wording of a code, "{detail}" where the system's reason goes.
const char* FileProblemText(FileProblemCode code);
std::string DescribeFileProblem(const FileProblem& problem);

struct ReplaceOptions {
  // Where the file system has them (Linux's O_TMPFILE), the new contents
  // are written into a file without a name until they are whole, so that
  // nothing is left behind by a process killed meanwhile. Named: always a
  // named file beside it, removed on SIGINT, SIGTERM, SIGHUP and SIGQUIT,
  // and by the next save after SIGKILL (what other file systems get; for
  // the tests of that path).
  enum class Temporary { UnnamedWherePossible, Named };
  Temporary temporary = Temporary::UnnamedWherePossible;
};

// Puts text in the file at path as a whole:
// - a regular file (or none yet) is replaced by a new copy written beside
//   it, flushed to the disk and renamed over it, so that it is wholly old or
//   wholly new whatever happens; the copy keeps the replaced file's owner,
//   group and permissions (a new file gets the umask's);
// - through a symbolic link, the file the link ends at is replaced in its
//   own folder, and the link stays;
// - a pipe or device (a FIFO, /dev/stdout) is written to as it is, unless
//   it belongs to another user in a sticky folder (such as /tmp), where it
//   would hand the text to whoever planted it;
// - a file that may not be written is refused, as cp refuses it.
// False, with why in problem; a file that was there is then left as it was.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& text,
                         FileProblem& problem, const ReplaceOptions& options = {});

}  // namespace zelcam

#endif
