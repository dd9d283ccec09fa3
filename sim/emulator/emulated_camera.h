// Answers protocol requests from a camera model and its settings memory.
#ifndef ZELCAM_SIM_EMULATED_CAMERA_H
#define ZELCAM_SIM_EMULATED_CAMERA_H

#include <optional>
#include <set>

#include "emulator/camera_memory.h"
#include "emulator/camera_model.h"
#include "protocol/protocol.h"

namespace zelcam::sim {

class EmulatedCamera {
 public:
  // Starts from the stored settings, or the factory settings when there are
  // none or they are damaged (memoryProblem() says why).
  EmulatedCamera(const CameraType& type, CameraMemory memory, std::set<int32_t> refusedParams);

  // The reply to a request; none for frames that are not requests.
  std::optional<Frame> Handle(const Frame& request);

  const CameraModel& model() const { return model_; }
  // Why the stored settings were not taken, when a file was there.
  const std::string& memoryProblem() const { return loaded_.problem; }
  const CameraMemory& memory() const { return memory_; }

 private:
  Frame Reply(const Frame& request, Status status, std::vector<uint8_t> data = {}) const;

  CameraMemory memory_;
  CameraMemory::Loaded loaded_;
  CameraModel model_;
  std::set<int32_t> refusedParams_;
};

}  // namespace zelcam::sim

#endif
