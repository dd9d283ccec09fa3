/*
 * Binds the driver's exports at run time and passes calls through to them. OpenCamera goes through
 * Load, which opens the library, fills the entry table and counts a reference; a successful
 * CloseCamera gives that reference back through Release, and the last one unloads the library and
 * clears the table. The operations in between go through Forward, which reads the table and
 * returns a failure value for an empty slot, so before a Load they fail without reaching the
 * driver. An installed observer is told of each forwarded call after it returns, empty slots
 * included.
 */
#include "driver/camera_driver.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "driver/driver_library_name.h"
#include "driver/zelcamera_params.h"

namespace zelcam {

// Nothing is loaded here; the library is first opened by Load or GetEntry.
CameraDriver::CameraDriver(std::unique_ptr<LibraryLoader> loader, std::string libraryName)
    : loader_(std::move(loader)), libraryName_(std::move(libraryName)) {}

CameraDriver& CameraDriver::Instance() {
  // Deliberately never destroyed: an open camera and its library stay held
  // until the process ends, and no static destructor unloads code that the
  // driver may still be running.
  static CameraDriver* const instance =
      new CameraDriver(MakePlatformLibraryLoader(), kDriverLibraryName);
  return *instance;
}

// Two calls with addRef from a count of 0 leave it at 2; two without leave it at 1. A failed load
// leaves the count alone, and the next call tries to open the library again.
int CameraDriver::Load(bool addRef) {
  if (moduleHandle_ == nullptr) {
    moduleHandle_ = loader_->Open(libraryName_);
    if (moduleHandle_ == nullptr) {
      // The window only says "not connected"; the terminal says why.
      std::fprintf(stderr, "zelcam: cannot load the camera driver library \"%s\" (searched: %s): %s\n",
                   libraryName_.c_str(), loader_->SearchDescription().c_str(),
                   loader_->LastFailure().c_str());
      return 0;
    }
  }
  // Tests the count and not the handle, because GetEntry may have opened the library already
  // without filling the table.
  if (refCount_ == 0) {
    std::string missing;
    for (std::size_t i = 0; i < kDriverEntryCount; ++i) {
      entries_[i] = moduleHandle_->Resolve(kDriverEntryNames[i]);
      // A missing export does not fail the load: its slot stays null, and only the calls that need
      // it fail.
      if (entries_[i] == nullptr) missing += std::string(missing.empty() ? "" : ", ") + kDriverEntryNames[i];
    }
    if (!missing.empty())
      std::fprintf(stderr, "zelcam: the camera driver library \"%s\" lacks %s; those calls fail\n",
                   libraryName_.c_str(), missing.c_str());
  }
  if (addRef || refCount_ == 0) ++refCount_;
  return 1;
}

int CameraDriver::Release() {
  --refCount_;
  if (refCount_ <= 0) {
    // Destroying the handle unloads the library, so this must not run while a driver call is still
    // in progress.
    moduleHandle_.reset();
    // The addresses died with the library; never leave them callable.
    entries_.fill(nullptr);
  }
  return 1;
}

// The address is good only while the library stays loaded. As no reference is counted here, a
// Release that drops the last one unloads the library and leaves the address dangling.
EntryAddress CameraDriver::GetEntry(const char* name) {
  // A library opened here stays held with the count at 0; a later Load reuses the handle.
  if (moduleHandle_ == nullptr) moduleHandle_ = loader_->Open(libraryName_);
  if (moduleHandle_ == nullptr) return nullptr;
  return moduleHandle_->Resolve(name);
}

namespace {

// Every address the same way on every platform: 0x and lower-case hex.
std::string AddressText(uintptr_t address) {
  if (address == 0) return "null";
  // Room for "0x", two digits per byte and the terminator: 19 characters for an 8-byte address.
  char text[2 + 2 * sizeof address + 1];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
  return text;
}

// Strings appear in quotes, other pointers as addresses and numbers in decimal. A null string
// falls through to AddressText and reads "null" without quotes, which keeps it apart from an empty
// one.
template <typename Value>
std::string TraceText(Value value) {
  if constexpr (std::is_pointer_v<Value>) {
    if constexpr (std::is_same_v<Value, const char*>) {
      if (value != nullptr) return std::string("\"") + value + "\"";
    }
    return AddressText(reinterpret_cast<uintptr_t>(value));
  } else {
    return std::to_string(value);
  }
}

// The value of a record-wide parameter id is the record's address.
std::string ParamValueText(int32_t id, ZelCamValue value) {
  if (id == ZELCAM_PARAM_ALL || id == ZELCAM_PARAM_FACTORY)
    return AddressText(static_cast<uintptr_t>(value));
  return std::to_string(value);
}

#if defined(_MSC_VER)
#define ZELCAM_NOINLINE __declspec(noinline)
#else
#define ZELCAM_NOINLINE __attribute__((noinline))
#endif

// Out of line, so that a forwarded call without an observer costs one test.
template <typename Result, typename... Args>
ZELCAM_NOINLINE void TraceCall(DriverCallObserver& observer, DriverEntry which, bool missing,
                               Result result, Args... args) {
  // The fold runs left to right, so the texts keep the order of the call. A call without arguments
  // gives an empty text.
  std::string arguments;
  ((arguments += (arguments.empty() ? "" : ", ") + TraceText(args)), ...);
  // Without this text a missing entry would look like a driver that returned the failure value.
  observer.OnCall(which, arguments, missing ? "missing entry" : TraceText(result));
}

// Set and get: the value is an address for the record-wide ids.
template <typename Result>
ZELCAM_NOINLINE void TraceCall(DriverCallObserver& observer, DriverEntry which, bool missing,
                               Result result, ZelCamHandle camera, int32_t id, ZelCamValue value,
                               int16_t option) {
  observer.OnCall(which,
                  TraceText(camera) + ", " + std::to_string(id) + ", " + ParamValueText(id, value) +
                      ", " + std::to_string(option),
                  missing ? "missing entry" : TraceText(result));
}

}  // namespace

// The caller must pair Fn with the matching entry: the cast is unchecked, and calling through the
// wrong function type is undefined behaviour. The type of failure sets the return type, which is
// why callers write int32_t{0} or ZelCamHandle{nullptr}.
template <typename Fn, typename Result, typename... Args>
Result CameraDriver::Forward(DriverEntry which, Result failure, Args... args) const {
  const EntryAddress address = entries_[static_cast<std::size_t>(which)];
  const Result result = address == nullptr ? failure : reinterpret_cast<Fn>(address)(args...);
  if (observer_ != nullptr) TraceCall(*observer_, which, address == nullptr, result, args...);
  return result;
}

ZelCamHandle CameraDriver::OpenCamera(int32_t* typeCode, const char* portName) {
  // Must come before Forward, as the table is empty until the library is loaded. No other
  // forwarding operation loads it.
  if (Load(true) == 0) return nullptr;
  return Forward<ZelCamOpenCameraFn>(DriverEntry::OpenCamera, ZelCamHandle{nullptr},
                                     typeCode, portName);
}

int32_t CameraDriver::CloseCamera(ZelCamHandle camera) {
  if (moduleHandle_ == nullptr) return 0;
  const int32_t result =
      Forward<ZelCamCloseCameraFn>(DriverEntry::CloseCamera, int32_t{0}, camera);
  // Only after the driver's call has returned, since this may unload its code. A result of 0 keeps
  // the reference, so the library stays loaded for a camera that did not close.
  if (result != 0) Release();
  return result;
}

int32_t CameraDriver::SetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                     int option) {
  // The cast also selects the TraceCall overload that shows record addresses: with a plain int the
  // generic one would match better and print the address as a decimal number.
  return Forward<ZelCamSetConfigParamFn>(DriverEntry::SetConfigParam, int32_t{0}, camera,
                                         id, value, static_cast<int16_t>(option));
}

int32_t CameraDriver::GetConfigParam(ZelCamHandle camera, int32_t id, ZelCamValue value,
                                     int option) {
  return Forward<ZelCamGetConfigParamFn>(DriverEntry::GetConfigParam, int32_t{0}, camera,
                                         id, value, static_cast<int16_t>(option));
}

int32_t CameraDriver::RecallParam(int32_t arg1) {
  return Forward<ZelCamRecallParamFn>(DriverEntry::RecallParam, int32_t{0}, arg1);
}

int32_t CameraDriver::MemorizeParam(ZelCamHandle camera) {
  return Forward<ZelCamMemorizeParamFn>(DriverEntry::MemorizeParam, int32_t{0}, camera);
}

int32_t CameraDriver::SaveConfigFile(int32_t arg1, int32_t arg2) {
  return Forward<ZelCamSaveConfigFileFn>(DriverEntry::SaveConfigFile, int32_t{0}, arg1, arg2);
}

int32_t CameraDriver::LoadConfigFile(int32_t arg1, int32_t arg2) {
  return Forward<ZelCamLoadConfigFileFn>(DriverEntry::LoadConfigFile, int32_t{0}, arg1, arg2);
}

// A 0 can come from the driver or from an empty slot; entry() tells the two apart.
int32_t CameraDriver::GetLastError() {
  return Forward<ZelCamGetLastErrorFn>(DriverEntry::GetLastError, int32_t{0});
}

int32_t CameraDriver::GetLinkStatus(int32_t arg1) {
  return Forward<ZelCamGetLinkStatusFn>(DriverEntry::GetLinkStatus, int32_t{0}, arg1);
}

// With the entry missing, nothing is written to minLines or maxLines, so check the result before
// reading them.
int32_t CameraDriver::CalExposeRange(ZelCamHandle camera, int32_t* minLines,
                                     int32_t* maxLines) {
  return Forward<ZelCamCalExposeRangeFn>(DriverEntry::CalExposeRange, int32_t{0}, camera,
                                         minLines, maxLines);
}

int32_t CameraDriver::CalFrameRate(int32_t arg1, int32_t arg2) {
  return Forward<ZelCamCalFrameRateFn>(DriverEntry::CalFrameRate, int32_t{0}, arg1, arg2);
}

int32_t CameraDriver::CalExposeTime(ZelCamHandle camera, int32_t lines) {
  return Forward<ZelCamCalExposeTimeFn>(DriverEntry::CalExposeTime, int32_t{0}, camera, lines);
}

int32_t CameraDriver::CalExposeLine(ZelCamHandle camera, int32_t microseconds) {
  return Forward<ZelCamCalExposeLineFn>(DriverEntry::CalExposeLine, int32_t{0}, camera,
                                        microseconds);
}

// As with CalExposeRange, a missing entry leaves typeName's target untouched.
int32_t CameraDriver::GetTypeCode(ZelCamHandle camera, const char** typeName) {
  return Forward<ZelCamGetTypeCodeFn>(DriverEntry::GetTypeCode, int32_t{0}, camera, typeName);
}

int32_t CameraDriver::GetVerCode(ZelCamHandle camera, void* reserved) {
  return Forward<ZelCamGetVerCodeFn>(DriverEntry::GetVerCode, int32_t{0}, camera, reserved);
}

int32_t CameraDriver::GetDriverVer(int32_t arg1, int32_t arg2) {
  return Forward<ZelCamGetDriverVerFn>(DriverEntry::GetDriverVer, int32_t{0}, arg1, arg2);
}

}  // namespace zelcam
