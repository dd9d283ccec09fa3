// The stand-in driver's seventeen entries. Each one validates its handle,
// talks to the camera through its session and records why it failed for
// zelCamGetLastError. No exception leaves an entry.
#define ZELCAM_BUILDING_DRIVER
#include "driver/zelcamera_abi.h"
#include "driver/zelcamera_params.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <mutex>

#include "standin/camera_session.h"
#include "standin/driver_errors.h"
#include "standin/last_error.h"
#include "standin/port_map.h"

namespace zelcam::sim {
namespace {

constexpr int32_t kFrameRates[] = ZELCAM_FRAME_RATES;
constexpr int32_t kDriverVersion = 0x00010000;  // 1.0

// The setting a single-parameter read returns, or null for another id.
const int32_t* SingleParam(const ZelCamParamBlock& record, int32_t id) {
  switch (id) {
    case ZELCAM_PARAM_GAIN: return &record.gain;
    case ZELCAM_PARAM_WORK_MODE: return &record.workMode;
    case ZELCAM_PARAM_EXPOSURE: return &record.exposureLines;
    case ZELCAM_PARAM_FRAME_RATE: return &record.frameRateIndex;
    default: return nullptr;
  }
}

class Registry {
 public:
  std::shared_ptr<CameraSession> Find(ZelCamHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sessions_.find(handle);
    return found == sessions_.end() ? nullptr : found->second;
  }
  std::shared_ptr<CameraSession> FindPort(int portNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, session] : sessions_)
      if (session->portNumber() == portNumber) return session;
    return nullptr;
  }
  // The port is claimed while the camera is being opened, so two opens of
  // one port never share a line.
  bool Claim(int portNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, session] : sessions_)
      if (session->portNumber() == portNumber) return false;
    return claimed_.insert(portNumber).second;
  }
  void Unclaim(int portNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    claimed_.erase(portNumber);
  }
  ZelCamHandle Add(std::shared_ptr<CameraSession> session) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handles count up and never repeat within a run, so a closed camera's
    // handle can never answer for the next camera.
    const ZelCamHandle handle = reinterpret_cast<ZelCamHandle>(nextHandle_++);
    claimed_.erase(session->portNumber());
    sessions_[handle] = std::move(session);
    return handle;
  }
  bool Remove(ZelCamHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.erase(handle) == 1;
  }

 private:
  std::mutex mutex_;
  std::map<ZelCamHandle, std::shared_ptr<CameraSession>> sessions_;
  std::set<int> claimed_;
  uintptr_t nextHandle_ = FirstHandle();

  // The panel unloads this library when its last camera closes, and a new
  // copy starts counting again: it starts from the clock, which has moved on
  // by far more than the opens of any earlier copy in this process.
  static uintptr_t FirstHandle() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto us = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    // 4096 handles a microsecond with 64 bits; with 32 the count wraps after
    // about 70 minutes of run time.
    const uint64_t first = sizeof(uintptr_t) >= 8 ? us << 12 : us;
    return static_cast<uintptr_t>(first) | 1u;
  }
};

Registry& Sessions() {
  static Registry registry;
  return registry;
}

// Runs body, turning an exception into kErrInternal and failure.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  try {
    return body();
  } catch (...) {
    RecordLastError(kErrInternal);
    return failure;
  }
}

// A result of 1 and no error, or 0 with the error recorded.
int32_t Outcome(DriverError error) {
  if (error == kErrNone) return 1;
  RecordLastError(error);
  return 0;
}

// Runs body with the open camera of handle, guarded as Guarded does; a
// handle that is no open camera fails with kErrNotOpen.
template <typename Body>
int32_t WithSession(ZelCamHandle handle, Body body) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    const std::shared_ptr<CameraSession> session = Sessions().Find(handle);
    if (!session) return Outcome(kErrNotOpen);
    return body(*session);
  });
}

void WriteRecord(ZelCamValue address, const ZelCamParamBlock& record) {
  std::memcpy(reinterpret_cast<void*>(address), &record, sizeof record);
}

}  // namespace
}  // namespace zelcam::sim

using namespace zelcam::sim;

extern "C" {

ZelCamHandle ZELCAM_CALL zelCamOpenCamera(int32_t* typeCode, const char* portName) {
  return Guarded<ZelCamHandle>(nullptr, [&]() -> ZelCamHandle {
    const int port = PortNumber(portName);
    if (port == 0) {
      RecordLastError(kErrBadPortName);
      return nullptr;
    }
    if (!Sessions().Claim(port)) {
      RecordLastError(kErrPortBusy);
      return nullptr;
    }
    std::shared_ptr<CameraSession> session;
    const DriverError error = CameraSession::Open(port, session);
    if (error != kErrNone) {
      Sessions().Unclaim(port);
      RecordLastError(error);
      return nullptr;
    }
    if (typeCode != nullptr) *typeCode = session->typeCode();
    return Sessions().Add(std::move(session));
  });
}

int32_t ZELCAM_CALL zelCamCloseCamera(ZelCamHandle camera) {
  return Guarded<int32_t>(0, [&] { return Outcome(Sessions().Remove(camera) ? kErrNone : kErrNotOpen); });
}

int32_t ZELCAM_CALL zelCamSetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                         int16_t option) {
  return WithSession(camera, [&](CameraSession& session) {
    if (id == ZELCAM_PARAM_FACTORY) {
      if (value == 0 || option != ZELCAM_OPTION_FACTORY) return Outcome(kErrBadArgument);
      ZelCamParamBlock record{};
      const DriverError error = session.FactoryRestore(record);
      if (error == kErrNone) WriteRecord(value, record);
      return Outcome(error);
    }
    if (id == ZELCAM_PARAM_ALL) return Outcome(kErrNotSupported);
    // The value is pointer-sized; a setting is a 32-bit number, and a wider
    // value is refused rather than cut to its low bits.
    if (value < INT32_MIN || value > INT32_MAX) return Outcome(kErrBadArgument);
    return Outcome(session.SetParam(id, static_cast<int32_t>(value)));
  });
}

int32_t ZELCAM_CALL zelCamGetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                         int16_t) {
  return WithSession(camera, [&](CameraSession& session) {
    if (value == 0) return Outcome(kErrBadArgument);
    ZelCamParamBlock record{};
    if (id != ZELCAM_PARAM_ALL && SingleParam(record, id) == nullptr)
      return Outcome(kErrUnknownParam);
    const DriverError error = session.ReadRecord(record);
    if (error != kErrNone) return Outcome(error);
    if (id == ZELCAM_PARAM_ALL) {
      WriteRecord(value, record);
    } else {
      std::memcpy(reinterpret_cast<void*>(value), SingleParam(record, id), sizeof(int32_t));
    }
    return 1;
  });
}

int32_t ZELCAM_CALL zelCamRecallParam(int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamMemorizeParam(ZelCamHandle camera) {
  return WithSession(camera, [](CameraSession& session) { return Outcome(session.Store()); });
}

int32_t ZELCAM_CALL zelCamSaveConfigFile(int32_t, int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamLoadConfigFile(int32_t, int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamGetLastError(void) { return ThreadLastError(); }

// 1 when a camera is open on COM<portNumber> and answers, else 0.
int32_t ZELCAM_CALL zelCamGetLinkStatus(int32_t portNumber) {
  return Guarded<int32_t>(0, [&] {
    if (portNumber < 1 || portNumber > 4) return Outcome(kErrBadArgument);
    const auto session = Sessions().FindPort(portNumber);
    return Outcome(session ? session->Ping() : kErrNotOpen);
  });
}

int32_t ZELCAM_CALL zelCamCalExposeRange(ZelCamHandle camera, int32_t* minLines,
                                         int32_t* maxLines) {
  return WithSession(camera, [&](CameraSession& session) {
    if (minLines == nullptr || maxLines == nullptr) return Outcome(kErrBadArgument);
    int32_t low = 0, high = 0;
    const DriverError error = session.ExposureRange(low, high);
    if (error == kErrNone) {
      *minLines = low;
      *maxLines = high;
    }
    return Outcome(error);
  });
}

// Frames per second of frame-rate index arg1 (0 to 7); arg2 is unused.
int32_t ZELCAM_CALL zelCamCalFrameRate(int32_t index, int32_t) {
  if (index < 0 || index >= static_cast<int32_t>(std::size(kFrameRates))) {
    RecordLastError(kErrBadArgument);
    return 0;
  }
  return kFrameRates[index];
}

int32_t ZELCAM_CALL zelCamCalExposeTime(ZelCamHandle camera, int32_t lines) {
  return WithSession(camera,
                     [&](CameraSession& session) { return session.LinesToMicroseconds(lines); });
}

int32_t ZELCAM_CALL zelCamCalExposeLine(ZelCamHandle camera, int32_t microseconds) {
  return WithSession(camera, [&](CameraSession& session) {
    return session.MicrosecondsToLines(microseconds);
  });
}

int32_t ZELCAM_CALL zelCamGetTypeCode(ZelCamHandle camera, const char** typeName) {
  return WithSession(camera, [&](CameraSession& session) {
    if (typeName != nullptr) *typeName = session.typeName();
    return session.typeCode();
  });
}

int32_t ZELCAM_CALL zelCamGetVerCode(ZelCamHandle camera, void*) {
  return WithSession(camera, [](CameraSession& session) { return session.version(); });
}

int32_t ZELCAM_CALL zelCamGetDriverVer(int32_t, int32_t) { return kDriverVersion; }

}  // extern "C"

#if defined(_WIN32)
#include <windows.h>
// Once loaded, the stand-in stays: its statically linked thread runtime
// leaves callbacks behind that a later load of the same DLL runs into (a
// reload spun for good under Wine). Unloading it is never needed; the
// binding's FreeLibrary then only drops its reference.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&DllMain), &self);
  }
  return TRUE;
}
#endif
