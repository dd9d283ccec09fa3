// The camera's settings memory, kept in a file that survives restarts and
// is replaced atomically, so a crash at any moment leaves the old or the
// new settings, never a mix.
#ifndef ZELCAM_SIM_CAMERA_MEMORY_H
#define ZELCAM_SIM_CAMERA_MEMORY_H

#include <optional>
#include <string>

#include "emulator/camera_model.h"

namespace zelcam::sim {

class CameraMemory {
 public:
  explicit CameraMemory(std::string path) : path_(std::move(path)) {}

  // The stored settings, if the file holds valid ones for this type.
  std::optional<CameraSettings> Load(const CameraType& type) const;
  bool Save(const CameraType& type, const CameraSettings& settings) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelcam::sim

#endif
