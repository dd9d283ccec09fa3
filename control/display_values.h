// What the window shows, owned by the window and handed to the camera control.
#ifndef ZELCAM_CONTROL_DISPLAY_VALUES_H
#define ZELCAM_CONTROL_DISPLAY_VALUES_H

#include <cstdint>
#include <string>

namespace zelcam {

struct DisplayValues {
  int32_t workMode = -1;   // -1 neither choice, 0 continuous, 1 edge trigger
  int32_t gain = 0;
  int32_t exposureUs = 0;  // microseconds
  std::string statusText;  // UTF-8
};

}  // namespace zelcam

#endif
