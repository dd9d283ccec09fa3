/*
 * Stands in for the camera driver: free functions with the driver's signatures log the call and
 * answer from the ScriptedCamera that Camera() finds through the pointer active. A ScriptedCamera
 * attaches itself when constructed, so in a test it must exist before the driver is called. Built
 * with ZELCAM_SCRIPTED_LIBRARY_EXPORTS, the functions become a loadable library, which is handed
 * its camera by zelScriptedAttach or else builds one from a script file and a state file. Built
 * without it, MakeLoader gives a loader that opens that library, attaches the camera and counts
 * loads, lookups and unloads.
 */
#include "support/scripted_camera.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/build_tree.h"

namespace zelcam::testing {
namespace {

// Not owned. The test program and a loaded library hold separate copies of this pointer, so
// setting one leaves the other as it was.
ScriptedCamera* active = nullptr;
// Its address serves as the non-null handle that Open returns; the entries ignore the handle they
// are given.
int handleToken = 0;

ScriptedCamera& Camera();

// Joins the values with commas and no spaces, as tests compare the text exactly: {1, 64, 0} gives
// "1,64,0".
std::string Args(std::initializer_list<long long> values) {
  std::string text;
  for (long long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

void Log(const std::string& event) { Camera().log.push_back(event); }

// The standalone camera's settings and opens, for its next load.
void SaveState() {
#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
  const char* path = std::getenv("ZELCAM_SCRIPTED_CAMERA");
  // Without a script path there is nowhere to save, and a camera that keeps no sets has nothing to
  // carry over.
  if (path == nullptr || !Camera().keepsSets) return;
  const CameraParamBlock& record = Camera().current;
  // Written in the script's own syntax, such as "record 64 1 1000 2" and "opens -1", so
  // ApplyScript reads it back. The temporary stream closes at the end of the statement, so the
  // file is complete even if a later Open ends the process.
  std::ofstream(std::string(path) + ".state")
      << "record " << record.gain << " " << record.workMode << " " << record.exposureLines << " "
      << record.frameRateIndex << "\nopens " << Camera().opensLeft << "\n";
#endif
}

// A camera that keeps what it is set to, as a real one does; the in-process
// tests script each answer instead.
void Keep(int32_t id, ZelCamValue value) {
  ScriptedCamera& camera = Camera();
  // An ignored id returns before anything changes, while Set still reports success by default: the
  // caller finds out by reading the record back.
  if (!camera.keepsSets || camera.ignoredSets.count(id) != 0) return;
  const auto number = static_cast<int32_t>(value);
  // The ids that map to a field of the record. Others return without touching the record or the
  // state file.
  switch (id) {
    case 1: camera.current.gain = number; break;
    case 2: camera.current.workMode = number; break;
    case 9: camera.current.exposureLines = number; break;
    case 14: camera.current.frameRateIndex = number; break;
    default: return;
  }
  SaveState();
}

// Logs first, so that even an open that ends the process leaves its event in the log. Fatal ports
// are checked before present ones and so need not be listed in presentPorts. The type code passed
// in is logged, not changed.
ZelCamHandle ZELCAM_CALL Open(int32_t* typeCode, const char* port) {
  Log(std::string("Open(") + port + ",typeCode=" + std::to_string(*typeCode) + ")");
  const auto& fatal = Camera().fatalPorts;
  // _Exit runs no destructors and flushes no streams, which makes the end as abrupt as a crash.
  if (std::find(fatal.begin(), fatal.end(), port) != fatal.end()) std::_Exit(70);
  const auto& ports = Camera().presentPorts;
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) return nullptr;
  if (Camera().opensLeft == 0) return nullptr;
  // A negative count is left alone and so never runs out. With 2, two opens succeed and the third
  // returns null; the new count is saved so that a reloaded library goes on from it.
  if (Camera().opensLeft > 0) {
    --Camera().opensLeft;
    SaveState();
  }
  return &handleToken;
}
int32_t ZELCAM_CALL Close(ZelCamHandle) {
  Log("Close");
  return Camera().closeResult;
}
// The caller's record arrives as an address inside an integer value. Its size and header word must
// be noted before the copy, which overwrites them.
void CopyRecord(ZelCamValue address, const CameraParamBlock& source) {
  auto* record = reinterpret_cast<CameraParamBlock*>(address);
  Camera().seenSize = record->size;
  Camera().seenHeaderWord = record->headerWord;
  *record = source;
}
int32_t ZELCAM_CALL Set(ZelCamHandle, int32_t id, ZelCamValue value, int16_t option) {
  // Factory restore: here value is the address of a record to fill, not a number, so it is logged
  // as "record".
  if (id == -2) {
    Log("Set(-2,record," + std::to_string(option) + ")");
    const auto found = Camera().setResults.find(id);
    // The record is copied out when the result is 1, scripted or by default. A camera that keeps
    // its sets also takes the factory record as current, so later full reads show it.
    if (found == Camera().setResults.end() || found->second == 1) {
      CopyRecord(value, Camera().factory);
      if (Camera().keepsSets) {
        Camera().current = Camera().factory;
        SaveState();
      }
    }
    return found == Camera().setResults.end() ? 1 : found->second;
  }
  Log("Set(" + Args({id, static_cast<long long>(value), option}) + ")");
  const auto found = Camera().setResults.find(id);
  // The value is kept before the failure is reported, so the caller sees 0 by default although a
  // later read shows the new value. Compare the default of 1 below.
  if (Camera().lostReplies.count(id) != 0) {
    Keep(id, value);
    return found == Camera().setResults.end() ? 0 : found->second;
  }
  const int32_t result = found == Camera().setResults.end() ? 1 : found->second;
  if (result == 1) Keep(id, value);
  return result;
}
// The id is logged but does not choose the answer: a successful call copies out the whole current
// record.
int32_t ZELCAM_CALL Get(ZelCamHandle, int32_t id, ZelCamValue value, int16_t option) {
  Log("Get(" + Args({id}) + ",record," + std::to_string(option) + ")");
  // A result scripted as 0 fails before the counter is touched, so it uses up none of the reads
  // left. With fullReadsLeft at 2, two calls succeed and the third returns 0.
  if (Camera().getAllResult == 0 || Camera().fullReadsLeft == 0) return 0;
  if (Camera().fullReadsLeft > 0) --Camera().fullReadsLeft;
  CopyRecord(value, Camera().current);
  return Camera().getAllResult;
}
int32_t ZELCAM_CALL Memorize(ZelCamHandle) {
  Log("Memorize");
  return Camera().memorizeResult;
}
int32_t ZELCAM_CALL LastError() {
  Log("LastError");
  return Camera().lastError;
}
int32_t ZELCAM_CALL Range(ZelCamHandle, int32_t* minLines, int32_t* maxLines) {
  Log("Range");
  // Noted before the outputs are written, since the same variables carry both.
  Camera().seenMinIn = *minLines;
  Camera().seenMaxIn = *maxLines;
  // With rangeFailuresLeft at 1, the first call returns 0 and the second rangeResult. This count
  // and fullReadsLeft are not in the state file, so a reloaded standalone library starts them
  // again from the script.
  const bool missed = Camera().rangeFailuresLeft > 0;
  if (missed) --Camera().rangeFailuresLeft;
  const int32_t result = missed ? 0 : Camera().rangeResult;
  if (!Camera().rangeWritesOutputs) return result;
  *minLines = Camera().minLines;
  *maxLines = Camera().maxLines;
  return result;
}
// At the default 4 microseconds a line, 250 lines give 1000.
int32_t ZELCAM_CALL ExposeTime(ZelCamHandle, int32_t lines) {
  Log("ExposeTime(" + std::to_string(lines) + ")");
  return lines * Camera().microsecondsPerLine;
}
int32_t ZELCAM_CALL ExposeLine(ZelCamHandle, int32_t microseconds) {
  Log("ExposeLine(" + std::to_string(microseconds) + ")");
  return microseconds / Camera().microsecondsPerLine;
}
// Hands out the camera's own pointer, so the text is valid as long as the string behind typeName.
int32_t ZELCAM_CALL TypeCode(ZelCamHandle, const char** name) {
  Log("TypeCode");
  *name = Camera().typeName;
  return Camera().typeCode;
}
int32_t ZELCAM_CALL VerCode(ZelCamHandle, void* reserved) {
  Log(reserved == nullptr ? "VerCode(null)" : "VerCode(?)");
  return 3;
}

#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
int32_t ZELCAM_CALL Unused1(int32_t) { return 0; }
int32_t ZELCAM_CALL Unused2(int32_t, int32_t) { return 0; }
#endif

// The entries under the driver's own names, with the call that tells a
// loaded copy of this library which camera to answer for.
#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
extern "C" {
// Pastes the name after zelCam, so OpenCamera defines zelCamOpenCamera, which forwards to Open.
// The parameter and argument lists are passed in parentheses so that their commas do not split the
// macro's arguments.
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
// What nothing calls, so the library has every entry of the driver's.
ZELCAM_SCRIPTED_EXPORT(RecallParam, Unused1, int32_t, (int32_t a), (a))
ZELCAM_SCRIPTED_EXPORT(SaveConfigFile, Unused2, int32_t, (int32_t a, int32_t b), (a, b))
ZELCAM_SCRIPTED_EXPORT(LoadConfigFile, Unused2, int32_t, (int32_t a, int32_t b), (a, b))
ZELCAM_SCRIPTED_EXPORT(GetLinkStatus, Unused1, int32_t, (int32_t a), (a))
ZELCAM_SCRIPTED_EXPORT(CalFrameRate, Unused2, int32_t, (int32_t a, int32_t b), (a, b))
ZELCAM_SCRIPTED_EXPORT(GetDriverVer, Unused2, int32_t, (int32_t a, int32_t b), (a, b))
#undef ZELCAM_SCRIPTED_EXPORT

ZELCAM_API void zelScriptedAttach(ScriptedCamera* camera) { active = camera; }
}  // extern "C"
#endif

#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
// "\\", "\xNN": any byte of a type name in a line of text.
std::string Unescape(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the x. A cut-off "\x4" at the end of the text falls to the next
    // branch and yields "x4".
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'x' && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      // Three characters are skipped here and the loop's own step takes the fourth: "\x41" becomes
      // the single byte A.
      i += 3;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      bytes += text[++i];
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// Loaded by a program that never attaches a camera (zelcam-ctl in its
// tests): the camera its script file describes, one setting a line. What it
// is set to lives in a state file beside the script, as a real camera keeps
// its settings while the driver library is unloaded and loaded again.
void ApplyScript(ScriptedCamera& camera, std::istream& script, std::string& typeName) {
  // Lines apply in order and a later one replaces an earlier value, while the port and id lists of
  // fatal_ports, ignore_set and lost_reply grow. Blank lines and unknown keys change nothing.
  std::string line;
  while (std::getline(script, line)) {
    // The type name takes the rest of its line, so a carriage return from a Windows line end would
    // become part of it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    words >> key;
    // Takes the next number of the line; a missing one reads as 0.
    const auto number = [&] {
      long long value = 0;
      words >> value;
      return static_cast<int32_t>(value);
    };
    if (key == "type") {
      std::string rest;
      std::getline(words >> std::ws, rest);
      typeName = Unescape(rest);
      // The camera holds a bare pointer into typeName, so the string must outlive its use, and the
      // pointer is renewed because the assignment may have moved the text.
      camera.typeName = typeName.c_str();
    } else if (key == "type_code") {
      camera.typeCode = number();
    } else if (key == "record") {
      // Separate declarators are evaluated left to right. Calling number() four times as arguments
      // of MakeRecord would leave the order of the words open.
      const int32_t gain = number(), mode = number(), lines = number(), rate = number();
      camera.current = MakeRecord(gain, mode, lines, rate);
    } else if (key == "factory") {
      const int32_t gain = number(), mode = number(), lines = number(), rate = number();
      camera.factory = MakeRecord(gain, mode, lines, rate);
    } else if (key == "get_all") {
      camera.getAllResult = number();
    } else if (key == "full_reads") {
      camera.fullReadsLeft = number();
    } else if (key == "range") {
      camera.rangeResult = number();
    } else if (key == "range_failures") {
      camera.rangeFailuresLeft = number();
    } else if (key == "lines") {
      camera.minLines = number();
      camera.maxLines = number();
    } else if (key == "set_result") {
      // Read in a statement of its own: in a single assignment the result on the right could be
      // read before the id.
      const int32_t id = number();
      camera.setResults[id] = number();
    } else if (key == "ignore_set") {
      camera.ignoredSets.insert(number());
    } else if (key == "lost_reply") {
      camera.lostReplies.insert(number());
    } else if (key == "opens") {
      camera.opensLeft = number();
    } else if (key == "memorize") {
      camera.memorizeResult = number();
    } else if (key == "last_error") {
      camera.lastError = number();
    } else if (key == "fatal_ports") {
      for (std::string port; words >> port;) camera.fatalPorts.push_back(port);
    } else if (key == "ports") {
      // The list replaces the default COM1 and COM2, so "ports" with nothing after it leaves no
      // port present.
      camera.presentPorts.clear();
      for (std::string port; words >> port;) camera.presentPorts.push_back(port);
    }
  }
}

std::string ScriptPath() {
  const char* path = std::getenv("ZELCAM_SCRIPTED_CAMERA");
  return path != nullptr ? path : "";
}

// The statics live as long as this copy of the library is loaded, so a new load builds the camera
// afresh. The log comes first because the camera keeps a reference to it.
ScriptedCamera& StandaloneCamera() {
  static EventLog log;
  static ScriptedCamera camera(log);
  static std::string typeName = camera.typeName;
  camera.keepsSets = true;
  std::ifstream script(ScriptPath());
  ApplyScript(camera, script, typeName);
  // Applied after the script, so the saved record and opens win over the script's. On a first run
  // there is no such file and the script's values stand.
  std::ifstream state(ScriptPath() + ".state");
  ApplyScript(camera, state, typeName);
  return camera;
}
#endif

// Finds the camera at the moment of the call. Outside the library build a ScriptedCamera must be
// alive, since the pointer is used without a test.
ScriptedCamera& Camera() {
#if defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
  if (active == nullptr) StandaloneCamera();  // attaches itself
#endif
  return *active;
}

#if !defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
// A library through the platform's loader, counted as the in-process one is.
class CountingLibrary final : public LoadedLibrary {
 public:
  CountingLibrary(std::unique_ptr<LoadedLibrary> inner, const ScriptedCamera& camera,
                  LoaderLog& log)
      : inner_(std::move(inner)), camera_(camera), log_(log) {}
  // The body runs before inner_ is destroyed, so the unload is counted just before the real
  // library is released. The log must outlive this object.
  ~CountingLibrary() override {
    ++log_.unloads;
    log_.loaded = false;
  }
  EntryAddress Resolve(const char* name) const override {
    ++log_.resolves;
    // Looked up at the time of the call, so a name added to missingEntries after loading is hidden
    // from then on.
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
    std::unique_ptr<LoadedLibrary> library = platform_->Open(build_tree::kScriptedLibrary);
    if (!library) return nullptr;
    using Attach = void (*)(ScriptedCamera*);
    // Resolved on the bare library, before it is wrapped, so this lookup does not show in the
    // log's resolves. If it fails, the library is released and no open is counted.
    const auto attach = reinterpret_cast<Attach>(library->Resolve("zelScriptedAttach"));
    if (attach == nullptr) return nullptr;
    // Must come before the first driver call, or the copy would set up its standalone camera. The
    // library works on this very object, so both sides must be built with the same definition of
    // ScriptedCamera.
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
  // At the default 4 microseconds a line, the current record's 250 lines are 1000 microseconds and
  // the factory record's 500 are 2000.
  current = MakeRecord(100, 1, 250, 2);
  factory = MakeRecord(0, 1, 500, 0);
  active = this;
}

// Clears the pointer whichever camera it names, so keep one ScriptedCamera alive at a time.
ScriptedCamera::~ScriptedCamera() { active = nullptr; }

std::unique_ptr<LibraryLoader> ScriptedCamera::MakeLoader(LoaderLog& loaderLog) {
#if !defined(ZELCAM_SCRIPTED_LIBRARY_EXPORTS)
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
  // Names are struck out once, here: missingEntries has to be filled before MakeLoader is called
  // for this table to leave them out.
  for (const std::string& name : missingEntries) exports.erase(name);
  return std::make_unique<FakeLibraryLoader>(std::move(exports), loaderLog);
}

// 1000 lines at 20 microseconds are an exposure of 20000 microseconds. The type code, line limits
// and factory record stay as they were.
void ScriptedCamera::AnswerLikeAFactoryZcL2048() {
  typeName = "ZC-L2048";
  microsecondsPerLine = 20;
  current = MakeRecord(64, 1, 1000, 2);
}

CameraParamBlock MakeRecord(int32_t gain, int32_t workMode, int32_t exposureLines,
                            int32_t frameRateIndex) {
  // Fields not set below stay zero, so two records made from the same arguments hold the same
  // values.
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
