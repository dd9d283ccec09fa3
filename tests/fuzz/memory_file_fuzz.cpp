// libFuzzer: arbitrary bytes as a camera's settings memory file. Whatever
// the parser takes must be settings the camera could hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "emulator/camera_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zelcam::sim;
  static const std::string path = [] {
    char folder[] = "/tmp/zelcam-fuzz-XXXXXX";
    return std::string(mkdtemp(folder)) + "/COM1.memory";
  }();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (const CameraType& type : kCameraTypes) {
    const CameraMemory::Loaded loaded = CameraMemory(path).Load(type);
    if (loaded.settings && !CameraModel::IsValid(type, *loaded.settings)) __builtin_trap();
    if (loaded.settings && !loaded.problem.empty()) __builtin_trap();
  }
  return 0;
}
