/*
 * Keeps one camera's settings in a small text file: a fixed first line, then five lines of a key
 * and a number. Save writes that form, and Load takes it back only after checking its shape, its
 * numbers, the camera type and the model's own ranges. Load and SetAside never alter the contents.
 * Save replaces whatever stands under path_, so a file Load complained about must go through
 * SetAside first if it is to be kept.
 */
#include "emulator/camera_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>

namespace zelcam::sim {
namespace {

// Load compares the whole first line with this, so changing it makes every file already stored a
// problem.
constexpr const char* kMagic = "zelcam-camera-memory 1";

// write() may take fewer bytes than it is given, so each round goes on from done.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  // "/a" gives "/", "/x/a" gives "/x" and a bare "a" gives ".".
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

CameraMemory::Loaded CameraMemory::Load(const CameraType& type) const {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    // No file is no problem: both members stay empty, which tells a first start from a damaged
    // memory.
    if (errno == ENOENT) return {};
    return {std::nullopt, std::string("cannot be read: ") + std::strerror(errno)};
  }
  // Checked before opening, since opening a named pipe could wait forever for a writer.
  if (!S_ISREG(info.st_mode)) return {std::nullopt, "is not a regular file"};
  if (info.st_size > 4096) return {std::nullopt, "is far longer than a settings memory"};
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {std::nullopt, std::string("cannot be read: ") + std::strerror(errno)};
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  if (text.empty()) return {std::nullopt, "is empty"};
  // getline also accepts a last line without an end, so "exposure 1000" cut to "exposure 10" would
  // otherwise pass as 10.
  if (text.back() != '\n') return {std::nullopt, "is cut short (no end of line at its end)"};

  // Line by line, in the order Save writes them.
  const char* const keys[] = {"type", "gain", "mode", "frame-rate", "exposure"};
  int64_t values[std::size(keys)] = {};
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  if (line != kMagic) return {std::nullopt, "does not start with \"" + std::string(kMagic) + "\""};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    if (!std::getline(lines, line)) return {std::nullopt, std::string("has no ") + keys[i] + " line"};
    const std::string prefix = std::string(keys[i]) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0)
      return {std::nullopt, "line " + std::to_string(i + 2) + " is not \"" + prefix + "N\""};
    const std::string number = line.substr(prefix.size());
    // strtoll leaves errno alone on success, so an old ERANGE would condemn a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    // strtoll itself skips leading blanks and takes a plus sign; the test of the first character
    // refuses " 5" and "+5". "12x" and a lone "-" fail because end does not reach the terminator.
    if (number.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN ||
        value > INT32_MAX || !(std::isdigit(static_cast<unsigned char>(number[0])) || number[0] == '-'))
      return {std::nullopt, std::string(keys[i]) + " \"" + number + "\" is not a 32-bit whole number"};
    values[i] = value;
  }
  if (std::getline(lines, line)) return {std::nullopt, "has more than the settings"};
  if (values[0] != type.typeCode) return {std::nullopt, "belongs to another camera type"};
  const CameraSettings settings{static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
                                static_cast<int32_t>(values[3]), static_cast<int32_t>(values[4])};
  if (!CameraModel::IsValid(type, settings))
    return {std::nullopt, "holds settings this camera cannot have"};
  return {settings, {}};
}

std::string CameraMemory::SetAside() const {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path_ + ".damaged-" + std::to_string(n);
    // link() never replaces a name that is taken (EEXIST, for a folder
    // too), so no earlier one is overwritten.
    if (link(path_.c_str(), aside.c_str()) == 0) {
      // Until this call both names lead to the same file, so its contents are never without a
      // name.
      unlink(path_.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    // Not a file that can be linked (a folder): a plain rename to the name
    // link() has just found free.
    if (std::rename(path_.c_str(), aside.c_str()) == 0) return aside;
    return {};
  }
  return {};
}

bool CameraMemory::Save(const CameraType& type, const CameraSettings& settings) const {
  std::ostringstream text;
  text << kMagic << "\n"
       << "type " << type.typeCode << "\n"
       << "gain " << settings.gain << "\n"
       << "mode " << settings.workMode << "\n"
       << "frame-rate " << settings.frameRateIndex << "\n"
       << "exposure " << settings.exposureLines << "\n";
  // A new file of a name nobody has, in the same folder (so the rename
  // stays on one file system), created exclusively: a link planted under a
  // guessable name is never followed.
  std::string temporary = path_ + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
  // rename so that the final name cannot lead to data that never reached the disk.
  const bool written =
      fchmod(fd, 0644) == 0 && WriteAll(fd, text.str()) && fsync(fd) == 0;
  // close stands first so that it runs even when writing failed; the rename is tried only if both
  // went well.
  if (close(fd) != 0 || !written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int folder = open(Folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace zelcam::sim
