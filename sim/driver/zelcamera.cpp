// The stand-in driver's seventeen entries. Each one validates its handle,
// talks to the camera through its session and records why it failed for
// zelCamGetLastError. No exception leaves an entry.
#define ZELCAM_BUILDING_DRIVER
#include "zelcamera_abi.h"

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <mutex>

#include "camera_session.h"
#include "driver_errors.h"
#include "port_map.h"

namespace zelcam::sim {
namespace {

// Ids of the single settings and the record word each one lives in.
struct ParamWord {
  int32_t id;
  std::size_t word;
};
// Reading id 2, for example, copies word 8 out of the full record. An id absent from this table is
// refused by zelCamGetConfigParam before the camera is asked.
constexpr ParamWord kParamWords[] = {{1, 6}, {2, 8}, {9, 14}, {14, 19}};
// The two negative ids work in one direction each: -1 can only be read, -2 can only be set.
constexpr int32_t kParamAll = -1;
constexpr int32_t kParamFactory = -2;

// frames per second of frame-rate index 0 to 7
constexpr int32_t kFrameRates[] = {20, 25, 30, 40, 50, 60, 65, 70};
constexpr int32_t kDriverVersion = 0x00010000;  // 1.0

// Kept per thread, so a caller must ask for the error on the thread whose call failed. Success
// doesn't clear it; the value means something only right after a failure.
thread_local int32_t lastError = kErrNone;

// Tracks a port through its life: in claimed_ while its camera is being opened, then in sessions_
// until it is closed. One mutex guards both containers, so a port can't slip between them unseen.
class Registry {
 public:
  std::shared_ptr<CameraSession> Find(ZelCamHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sessions_.find(handle);
    // The returned shared_ptr keeps the session alive for the running call even if another thread
    // closes the camera meanwhile. The handle is only looked up as a key, never dereferenced, so a
    // null or closed one yields nullptr.
    return found == sessions_.end() ? nullptr : found->second;
  }
  // Sees open sessions only; a port that is merely claimed gives nullptr.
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
    // The loop catches ports already open, the insert those still opening: while COM2 is being
    // opened, a second Claim(2) passes the loop but insert reports a duplicate and the claim
    // fails.
    return claimed_.insert(portNumber).second;
  }
  void Unclaim(int portNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    claimed_.erase(portNumber);
  }
  ZelCamHandle Add(std::shared_ptr<CameraSession> session) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The key is the session's own address, and it must be taken before the move below empties the
    // pointer.
    ZelCamHandle handle = session.get();
    // Dropping the claim and adding the session happen under one lock; otherwise another open
    // could claim the port in between.
    claimed_.erase(session->portNumber());
    sessions_[handle] = std::move(session);
    return handle;
  }
  bool Remove(ZelCamHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing drops the registry's reference, and the session ends once no running call holds it.
    // A second close of the same handle erases nothing and returns false.
    return sessions_.erase(handle) == 1;
  }

 private:
  std::mutex mutex_;
  std::map<ZelCamHandle, std::shared_ptr<CameraSession>> sessions_;
  std::set<int> claimed_;
};

Registry& Sessions() {
  static Registry registry;
  return registry;
}

// Runs body, turning an exception into kErrInternal and failure.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  // An exception must not cross the C interface. The failure value is what the entry's caller
  // takes for failure: nullptr from the open entry, 0 from the others.
  try {
    return body();
  } catch (...) {
    lastError = kErrInternal;
    return failure;
  }
}

// A result of 1 and no error, or 0 with the error recorded.
int32_t Outcome(int32_t error) {
  if (error == kErrNone) return 1;
  lastError = error;
  return 0;
}

void WriteRecord(ZelCamValue address, const RecordWords& words) {
  // The address is a caller's pointer carried as an integer; it must have room for kRecordBytes.
  std::memcpy(reinterpret_cast<void*>(address), words.data(), kRecordBytes);
}

}  // namespace
}  // namespace zelcam::sim

using namespace zelcam::sim;

extern "C" {

ZelCamHandle ZELCAM_CALL zelCamOpenCamera(int32_t* typeCode, const char* portName) {
  return Guarded<ZelCamHandle>(nullptr, [&]() -> ZelCamHandle {
    const int port = PortNumber(portName);
    if (port == 0) {
      lastError = kErrBadPortName;
      return nullptr;
    }
    // From here on the port is reserved, and a failed open has to give it back or later opens
    // would report it busy.
    if (!Sessions().Claim(port)) {
      lastError = kErrPortBusy;
      return nullptr;
    }
    std::shared_ptr<CameraSession> session;
    // Runs without the registry's lock, so calls on other cameras needn't wait for this one to
    // open.
    const int32_t error = CameraSession::Open(port, session);
    if (error != kErrNone) {
      Sessions().Unclaim(port);
      lastError = error;
      return nullptr;
    }
    // The type code is optional, and is read before the session is moved into the registry.
    if (typeCode != nullptr) *typeCode = session->typeCode();
    return Sessions().Add(std::move(session));
  });
}

int32_t ZELCAM_CALL zelCamCloseCamera(ZelCamHandle camera) {
  return Guarded<int32_t>(0, [&] { return Outcome(Sessions().Remove(camera) ? kErrNone : kErrNotOpen); });
}

int32_t ZELCAM_CALL zelCamSetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                         int16_t option) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    if (id == kParamFactory) {
      // For a factory restore, value is not a setting but the address that receives the restored
      // record, so zero is refused. The buffer is written only when the restore succeeds.
      if (value == 0 || option != 2) return Outcome(kErrBadArgument);
      RecordWords words{};
      const int32_t error = session->FactoryRestore(words);
      if (error == kErrNone) WriteRecord(value, words);
      return Outcome(error);
    }
    if (id == kParamAll) return Outcome(kErrNotSupported);
    // Here value is the setting itself, narrowed to 32 bits; the id goes to the session unchecked
    // by kParamWords.
    return Outcome(session->SetParam(id, static_cast<int32_t>(value)));
  });
}

int32_t ZELCAM_CALL zelCamGetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                         int16_t) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    if (value == 0) return Outcome(kErrBadArgument);
    const ParamWord* single = nullptr;
    for (const ParamWord& entry : kParamWords)
      if (entry.id == id) single = &entry;
    if (id != kParamAll && single == nullptr) return Outcome(kErrUnknownParam);
    RecordWords words{};
    // Even a single setting costs a read of the whole record; the wanted word is then picked from
    // it.
    const int32_t error = session->ReadRecord(words);
    if (error != kErrNone) return Outcome(error);
    if (single == nullptr) {
      WriteRecord(value, words);
    } else {
      std::memcpy(reinterpret_cast<void*>(value), &words[single->word], sizeof(int32_t));
    }
    return 1;
  });
}

int32_t ZELCAM_CALL zelCamRecallParam(int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamMemorizeParam(ZelCamHandle camera) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    return Outcome(session ? session->Store() : kErrNotOpen);
  });
}

int32_t ZELCAM_CALL zelCamSaveConfigFile(int32_t, int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamLoadConfigFile(int32_t, int32_t) { return Outcome(kErrNotSupported); }

int32_t ZELCAM_CALL zelCamGetLastError(void) { return lastError; }

// 1 when a camera is open on COM<portNumber> and answers, else 0.
int32_t ZELCAM_CALL zelCamGetLinkStatus(int32_t portNumber) {
  return Guarded<int32_t>(0, [&] {
    // Checked before the lookup, so port 5 reports a bad argument while an unopened port 3 reports
    // not open.
    if (portNumber < 1 || portNumber > 4) return Outcome(kErrBadArgument);
    const auto session = Sessions().FindPort(portNumber);
    return Outcome(session ? session->Ping() : kErrNotOpen);
  });
}

int32_t ZELCAM_CALL zelCamCalExposeRange(ZelCamHandle camera, int32_t* minLines,
                                         int32_t* maxLines) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    if (minLines == nullptr || maxLines == nullptr) return Outcome(kErrBadArgument);
    // Results land in locals first, leaving the caller's two values untouched when the camera
    // fails to answer.
    int32_t low = 0, high = 0;
    const int32_t error = session->ExposureRange(low, high);
    if (error == kErrNone) {
      *minLines = low;
      *maxLines = high;
    }
    return Outcome(error);
  });
}

// Frames per second of frame-rate index arg1 (0 to 7); arg2 is unused.
int32_t ZELCAM_CALL zelCamCalFrameRate(int32_t index, int32_t) {
  // Index 3 gives 40 and index 8 is refused. No rate in the table is 0, so a 0 result always means
  // failure.
  if (index < 0 || index >= static_cast<int32_t>(std::size(kFrameRates))) {
    lastError = kErrBadArgument;
    return 0;
  }
  return kFrameRates[index];
}

int32_t ZELCAM_CALL zelCamCalExposeTime(ZelCamHandle camera, int32_t lines) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    // The converted value is itself the result, so it bypasses Outcome, which would turn it into 1
    // or 0.
    return session->LinesToMicroseconds(lines);
  });
}

int32_t ZELCAM_CALL zelCamCalExposeLine(ZelCamHandle camera, int32_t microseconds) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    return session->MicrosecondsToLines(microseconds);
  });
}

int32_t ZELCAM_CALL zelCamGetTypeCode(ZelCamHandle camera, const char** typeName) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    // A caller wanting only the code may pass null for the name.
    if (typeName != nullptr) *typeName = session->typeName();
    return session->typeCode();
  });
}

int32_t ZELCAM_CALL zelCamGetVerCode(ZelCamHandle camera, void*) {
  return Guarded<int32_t>(0, [&] {
    const auto session = Sessions().Find(camera);
    if (!session) return Outcome(kErrNotOpen);
    return session->version();
  });
}

// Needs no handle, so it answers with no camera open.
int32_t ZELCAM_CALL zelCamGetDriverVer(int32_t, int32_t) { return kDriverVersion; }

}  // extern "C"
