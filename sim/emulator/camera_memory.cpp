#include "emulator/camera_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zelcam::sim {
namespace {

constexpr const char* kMagic = "zelcam-camera-memory 1";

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
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::optional<CameraSettings> CameraMemory::Load(const CameraType& type) const {
  std::ifstream in(path_);
  if (!in) return std::nullopt;
  std::string magic;
  std::getline(in, magic);
  if (magic != kMagic) return std::nullopt;
  std::string key;
  long long typeCode = -1;
  CameraSettings settings{-1, -1, -1, -1};
  int seen = 0;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "type") typeCode = value;
    else if (key == "gain") settings.gain = static_cast<int32_t>(value), ++seen;
    else if (key == "mode") settings.workMode = static_cast<int32_t>(value), ++seen;
    else if (key == "frame-rate") settings.frameRateIndex = static_cast<int32_t>(value), ++seen;
    else if (key == "exposure") settings.exposureLines = static_cast<int32_t>(value), ++seen;
  }
  if (typeCode != type.typeCode || seen != 4 || !CameraModel::IsValid(type, settings))
    return std::nullopt;
  return settings;
}

bool CameraMemory::Save(const CameraType& type, const CameraSettings& settings) const {
  std::ostringstream text;
  text << kMagic << "\n"
       << "type " << type.typeCode << "\n"
       << "gain " << settings.gain << "\n"
       << "mode " << settings.workMode << "\n"
       << "frame-rate " << settings.frameRateIndex << "\n"
       << "exposure " << settings.exposureLines << "\n";
  const std::string temporary = path_ + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text.str()) && fsync(fd) == 0;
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
