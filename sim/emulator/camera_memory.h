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

  struct Loaded {
    std::optional<CameraSettings> settings;  // none: start from the factory settings
    std::string problem;                     // why a file that is there was not taken
  };
  // The stored settings. The file must be exactly what Save writes, for this
  // camera type, with settings the camera could hold; anything else is a
  // problem, and the file is left as it is.
  Loaded Load(const CameraType& type) const;
  // Renames a file that Load found a problem with out of the way, to a name
  // that is not taken yet; the new name, or empty when it cannot be moved.
  std::string SetAside() const;
  bool Save(const CameraType& type, const CameraSettings& settings) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelcam::sim

#endif
