/*
 * Maps a serial result to a short phrase; the phrases are string literals, so the pointer stays
 * valid and is never freed.
 */
#include "serial_port.h"

namespace zelcam::sim {

const char* SerialResultName(SerialResult result) {
  switch (result) {
    case SerialResult::Ok: return "ok";
    case SerialResult::Timeout: return "timeout";
    case SerialResult::NotFound: return "no such device";
    case SerialResult::Denied: return "access denied";
    case SerialResult::Failed: return "device error";
  }
  return "unknown";
}

}  // namespace zelcam::sim
