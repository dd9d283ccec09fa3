#include "support/scripted_camera.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zelcam::testing {
namespace {

ScriptedCamera* active = nullptr;
int handleToken = 0;

std::string Args(std::initializer_list<long long> values) {
  std::string text;
  for (long long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

void Log(const std::string& event) { active->log.push_back(event); }

ZelCamHandle ZELCAM_CALL Open(int32_t* typeCode, const char* port) {
  Log(std::string("Open(") + port + ",typeCode=" + std::to_string(*typeCode) + ")");
  const auto& ports = active->presentPorts;
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) return nullptr;
  return &handleToken;
}
int32_t ZELCAM_CALL Close(ZelCamHandle) {
  Log("Close");
  return active->closeResult;
}
void CopyRecord(ZelCamValue address, const CameraParamBlock& source) {
  auto* record = reinterpret_cast<CameraParamBlock*>(address);
  active->seenSize = record->size;
  active->seenHeaderWord = record->headerWord;
  *record = source;
}
int32_t ZELCAM_CALL Set(ZelCamHandle, int32_t id, ZelCamValue value, int16_t option) {
  if (id == -2) {
    Log("Set(-2,record," + std::to_string(option) + ")");
    const auto found = active->setResults.find(id);
    if (found == active->setResults.end() || found->second == 1)
      CopyRecord(value, active->factory);
    return found == active->setResults.end() ? 1 : found->second;
  }
  Log("Set(" + Args({id, static_cast<long long>(value), option}) + ")");
  const auto found = active->setResults.find(id);
  return found == active->setResults.end() ? 1 : found->second;
}
int32_t ZELCAM_CALL Get(ZelCamHandle, int32_t id, ZelCamValue value, int16_t option) {
  Log("Get(" + Args({id}) + ",record," + std::to_string(option) + ")");
  if (active->getAllResult == 0) return 0;
  CopyRecord(value, active->current);
  return active->getAllResult;
}
int32_t ZELCAM_CALL Memorize(ZelCamHandle) {
  Log("Memorize");
  return active->memorizeResult;
}
int32_t ZELCAM_CALL LastError() {
  Log("LastError");
  return active->lastError;
}
int32_t ZELCAM_CALL Range(ZelCamHandle, int32_t* minLines, int32_t* maxLines) {
  Log("Range");
  active->seenMinIn = *minLines;
  active->seenMaxIn = *maxLines;
  if (!active->rangeWritesOutputs) return 1;
  *minLines = active->minLines;
  *maxLines = active->maxLines;
  return 1;
}
int32_t ZELCAM_CALL ExposeTime(ZelCamHandle, int32_t lines) {
  Log("ExposeTime(" + std::to_string(lines) + ")");
  return lines * active->microsecondsPerLine;
}
int32_t ZELCAM_CALL ExposeLine(ZelCamHandle, int32_t microseconds) {
  Log("ExposeLine(" + std::to_string(microseconds) + ")");
  return microseconds / active->microsecondsPerLine;
}
int32_t ZELCAM_CALL TypeCode(ZelCamHandle, const char** name) {
  Log("TypeCode");
  *name = active->typeName;
  return active->typeCode;
}
int32_t ZELCAM_CALL VerCode(ZelCamHandle, void* reserved) {
  Log(reserved == nullptr ? "VerCode(null)" : "VerCode(?)");
  return 3;
}

// The entries under the driver's own names, with the call that tells a
// loaded copy of this library which camera to answer for.
#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
extern "C" {
#define ZELCAM_SCRIPTED_EXPORT(name, implementation, result, params, arguments) \
  ZELCAM_API result ZELCAM_CALL zelCam##name params { return implementation arguments; }
ZELCAM_SCRIPTED_EXPORT(OpenCamera, Open, ZelCamHandle, (int32_t * t, const char* p), (t, p))
ZELCAM_SCRIPTED_EXPORT(CloseCamera, Close, int32_t, (ZelCamHandle c), (c))
ZELCAM_SCRIPTED_EXPORT(SetConfigParam, Set, int32_t,
                       (ZelCamHandle c, int32_t i, ZelCamValue v, int16_t o), (c, i, v, o))
ZELCAM_SCRIPTED_EXPORT(GetConfigParam, Get, int32_t,
                       (ZelCamHandle c, int32_t i, ZelCamValue v, int16_t o), (c, i, v, o))
ZELCAM_SCRIPTED_EXPORT(MemorizeParam, Memorize, int32_t, (ZelCamHandle c), (c))
ZELCAM_SCRIPTED_EXPORT(GetLastError, LastError, int32_t, (void), ())
ZELCAM_SCRIPTED_EXPORT(CalExposeRange, Range, int32_t, (ZelCamHandle c, int32_t * l, int32_t * h),
                       (c, l, h))
ZELCAM_SCRIPTED_EXPORT(CalExposeTime, ExposeTime, int32_t, (ZelCamHandle c, int32_t l), (c, l))
ZELCAM_SCRIPTED_EXPORT(CalExposeLine, ExposeLine, int32_t, (ZelCamHandle c, int32_t u), (c, u))
ZELCAM_SCRIPTED_EXPORT(GetTypeCode, TypeCode, int32_t, (ZelCamHandle c, const char** n), (c, n))
ZELCAM_SCRIPTED_EXPORT(GetVerCode, VerCode, int32_t, (ZelCamHandle c, void* r), (c, r))
#undef ZELCAM_SCRIPTED_EXPORT

ZELCAM_API void zelScriptedAttach(ScriptedCamera* camera) { active = camera; }
}  // extern "C"
#endif

#if defined(ZELCAM_SCRIPTED_LIBRARY)
// A library through the platform's loader, counted as the in-process one is.
class CountingLibrary final : public LoadedLibrary {
 public:
  CountingLibrary(std::unique_ptr<LoadedLibrary> inner, const ScriptedCamera& camera,
                  LoaderLog& log)
      : inner_(std::move(inner)), camera_(camera), log_(log) {}
  ~CountingLibrary() override {
    ++log_.unloads;
    log_.loaded = false;
  }
  EntryAddress Resolve(const char* name) const override {
    ++log_.resolves;
    if (camera_.missingEntries.count(std::string_view(name)) != 0) return nullptr;
    return inner_->Resolve(name);
  }

 private:
  std::unique_ptr<LoadedLibrary> inner_;
  const ScriptedCamera& camera_;
  LoaderLog& log_;
};

// Loads the scripted driver library, whatever name it is asked for, and
// attaches every fresh copy to the camera.
class ScriptedLibraryLoader final : public LibraryLoader {
 public:
  ScriptedLibraryLoader(ScriptedCamera& camera, LoaderLog& log)
      : platform_(MakePlatformLibraryLoader()), camera_(camera), log_(log) {}
  std::unique_ptr<LoadedLibrary> Open(const std::string&) override {
    std::unique_ptr<LoadedLibrary> library = platform_->Open(ZELCAM_SCRIPTED_LIBRARY);
    if (!library) return nullptr;
    using Attach = void (*)(ScriptedCamera*);
    const auto attach = reinterpret_cast<Attach>(library->Resolve("zelScriptedAttach"));
    if (attach == nullptr) return nullptr;
    attach(&camera_);
    ++log_.opens;
    log_.loaded = true;
    return std::make_unique<CountingLibrary>(std::move(library), camera_, log_);
  }

 private:
  std::unique_ptr<LibraryLoader> platform_;
  ScriptedCamera& camera_;
  LoaderLog& log_;
};
#endif

}  // namespace

ScriptedCamera::ScriptedCamera(EventLog& eventLog) : log(eventLog) {
  current = MakeRecord(100, 1, 250, 2);
  factory = MakeRecord(0, 1, 500, 0);
  active = this;
}

ScriptedCamera::~ScriptedCamera() { active = nullptr; }

std::unique_ptr<LibraryLoader> ScriptedCamera::MakeLoader(LoaderLog& loaderLog) {
#if defined(ZELCAM_SCRIPTED_LIBRARY)
  return std::make_unique<ScriptedLibraryLoader>(*this, loaderLog);
#endif
  FakeLibraryLoader::Exports exports{
      {"zelCamOpenCamera", reinterpret_cast<EntryAddress>(&Open)},
      {"zelCamCloseCamera", reinterpret_cast<EntryAddress>(&Close)},
      {"zelCamSetConfigParam", reinterpret_cast<EntryAddress>(&Set)},
      {"zelCamGetConfigParam", reinterpret_cast<EntryAddress>(&Get)},
      {"zelCamMemorizeParam", reinterpret_cast<EntryAddress>(&Memorize)},
      {"zelCamGetLastError", reinterpret_cast<EntryAddress>(&LastError)},
      {"zelCamCalExposeRange", reinterpret_cast<EntryAddress>(&Range)},
      {"zelCamCalExposeTime", reinterpret_cast<EntryAddress>(&ExposeTime)},
      {"zelCamCalExposeLine", reinterpret_cast<EntryAddress>(&ExposeLine)},
      {"zelCamGetTypeCode", reinterpret_cast<EntryAddress>(&TypeCode)},
      {"zelCamGetVerCode", reinterpret_cast<EntryAddress>(&VerCode)},
  };
  for (const std::string& name : missingEntries) exports.erase(name);
  return std::make_unique<FakeLibraryLoader>(std::move(exports), loaderLog);
}

void ScriptedCamera::AnswerLikeAFactoryZcL2048() {
  typeName = "ZC-L2048";
  microsecondsPerLine = 20;
  current = MakeRecord(64, 1, 1000, 2);
}

CameraParamBlock MakeRecord(int32_t gain, int32_t workMode, int32_t exposureLines,
                            int32_t frameRateIndex) {
  CameraParamBlock record{};
  record.size = kParamBlockSize;
  record.headerWord = kParamBlockHeaderWord;
  record.gain = gain;
  record.workMode = workMode;
  record.exposureLines = exposureLines;
  record.frameRateIndex = frameRateIndex;
  record.driverWords20[0] = 0x5a5a;  // a driver word, to see that it travels
  return record;
}

}  // namespace zelcam::testing
