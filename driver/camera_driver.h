// The run-time binding of the camera driver library: loads it on first open,
// resolves its entries, counts the opens that hold it and forwards each call.
#ifndef ZELCAM_DRIVER_CAMERA_DRIVER_H
#define ZELCAM_DRIVER_CAMERA_DRIVER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/library_loader.h"
#include "driver/zelcamera_abi.h"

namespace zelcam {

// Entry indices, in resolution order.
enum class DriverEntry : std::size_t {
#define ZELCAM_ENTRY_ENUM(name, result, params) name,
  ZELCAM_ENTRY_TABLE(ZELCAM_ENTRY_ENUM)
#undef ZELCAM_ENTRY_ENUM
  Count
};

inline constexpr std::size_t kDriverEntryCount =
    static_cast<std::size_t>(DriverEntry::Count);

// Exported names, indexed by DriverEntry.
inline constexpr std::array<const char*, kDriverEntryCount> kDriverEntryNames = {
#define ZELCAM_ENTRY_NAME(name, result, params) "zelCam" #name,
    ZELCAM_ENTRY_TABLE(ZELCAM_ENTRY_NAME)
#undef ZELCAM_ENTRY_NAME
};

// Sees every driver call the binding makes, with its arguments and result.
// Nothing in the panel installs one; a command-line tool traces with it.
class DriverCallObserver {
 public:
  virtual ~DriverCallObserver() = default;
  // arguments: the call's arguments as text, comma-separated.
  virtual void OnCall(DriverEntry entry, const std::string& arguments,
                      const std::string& result) = 0;
};

class CameraDriver {
 public:
  // A binding of its own, starting unloaded with a count of 0.
  CameraDriver(std::unique_ptr<LibraryLoader> loader, std::string libraryName);
  CameraDriver(const CameraDriver&) = delete;
  CameraDriver& operator=(const CameraDriver&) = delete;

  // The process-wide binding of the platform's driver library. It lives until
  // the process ends: nothing unloads the library on the way out.
  static CameraDriver& Instance();

  // 1 when the library is loaded, 0 when it cannot be. Without addRef the
  // count is only ever raised from 0 to 1.
  int Load(bool addRef);
  // Drops one reference; unloads the library when none is left. Returns 1.
  int Release();
  // Address of any export, loading the library if needed; neither counts nor
  // touches the entry table.
  EntryAddress GetEntry(const char* name);

  // One forwarding operation per entry, arguments in the entry's order.
  ZelCamHandle OpenCamera(int32_t* typeCode, const char* portName);
  int32_t CloseCamera(ZelCamHandle camera);
  int32_t SetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value, int option);
  int32_t GetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value, int option);
  int32_t RecallParam(int32_t arg1);
  int32_t MemorizeParam(ZelCamHandle camera);
  int32_t SaveConfigFile(int32_t arg1, int32_t arg2);
  int32_t LoadConfigFile(int32_t arg1, int32_t arg2);
  int32_t GetLastError();
  int32_t GetLinkStatus(int32_t arg1);
  int32_t CalExposeRange(ZelCamHandle camera, int32_t* minLines, int32_t* maxLines);
  int32_t CalFrameRate(int32_t arg1, int32_t arg2);
  int32_t CalExposeTime(ZelCamHandle camera, int32_t lines);
  int32_t CalExposeLine(ZelCamHandle camera, int32_t microseconds);
  int32_t GetTypeCode(ZelCamHandle camera, const char** typeName);
  int32_t GetVerCode(ZelCamHandle camera, void* reserved);
  int32_t GetDriverVer(int32_t arg1, int32_t arg2);

  // Installs an observer of every forwarded call (null: none, the default).
  void SetCallObserver(DriverCallObserver* observer) { observer_ = observer; }

  // Observers, for diagnostics and tests.
  int32_t refCount() const { return refCount_; }
  bool isLoaded() const { return moduleHandle_ != nullptr; }
  EntryAddress entry(DriverEntry which) const {
    return entries_[static_cast<std::size_t>(which)];
  }

 private:
  template <typename Fn, typename Result, typename... Args>
  Result Forward(DriverEntry which, Result failure, Args... args) const;

  std::unique_ptr<LibraryLoader> loader_;
  std::string libraryName_;
  std::unique_ptr<LoadedLibrary> moduleHandle_;
  int32_t refCount_ = 0;
  std::array<EntryAddress, kDriverEntryCount> entries_{};
  DriverCallObserver* observer_ = nullptr;
};

}  // namespace zelcam

#endif
