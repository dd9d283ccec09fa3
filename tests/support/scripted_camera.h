// A driver library that answers from a script and writes every call it gets
// into an event log, served in-process through the real CameraDriver.
#ifndef ZELCAM_TESTS_SCRIPTED_CAMERA_H
#define ZELCAM_TESTS_SCRIPTED_CAMERA_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/camera_driver.h"
#include "control/camera_param_block.h"
#include "support/fake_library_loader.h"

namespace zelcam::testing {

using EventLog = std::vector<std::string>;

struct ScriptedCamera {
  explicit ScriptedCamera(EventLog& log);
  ~ScriptedCamera();

  EventLog& log;
  std::vector<std::string> presentPorts{"COM1", "COM2"};
  // Ports whose open ends the process at once, saying nothing: a driver
  // that crashes.
  std::vector<std::string> fatalPorts;
  int32_t typeCode = 21;
  const char* typeName = "ZC-1000";
  int32_t closeResult = 1;
  int32_t opensLeft = -1;  // opens that succeed before the camera vanishes; -1: all
  int32_t getAllResult = 1;
  // Full reads that work before every later one fails; -1: all of them.
  int32_t fullReadsLeft = -1;
  CameraParamBlock current{};  // what a full read copies out
  CameraParamBlock factory{};  // what a factory restore copies out
  std::map<int32_t, int32_t> setResults;  // by id; 1 when absent
  int32_t memorizeResult = 1;
  int32_t lastError = 0x1234;
  int32_t minLines = 10;
  int32_t maxLines = 1000;
  int32_t microsecondsPerLine = 4;
  // false: CalExposeRange leaves both outputs as it finds them.
  bool rangeWritesOutputs = true;
  // What CalExposeRange returns; 0 is a failed read (the outputs are still
  // written, as a driver may leave anything there when it fails).
  int32_t rangeResult = 1;
  // Range reads that fail (return 0) before the later ones return
  // rangeResult: a camera that misses one answer.
  int32_t rangeFailuresLeft = 0;
  // true: a set that succeeds changes the record a full read copies out,
  // except for the ids in ignoredSets (a camera that quietly keeps its own).
  bool keepsSets = false;
  std::set<int32_t> ignoredSets;
  // Sets of these ids are taken, but answered as failed with the set
  // result of setResults (0 when absent): a reply lost after the camera
  // took the value.
  std::set<int32_t> lostReplies;
  // What the range outputs held when CalExposeRange was called.
  int32_t seenMinIn = -1;
  int32_t seenMaxIn = -1;
  // Entries the library does not export ("zelCamCalExposeRange").
  std::set<std::string, std::less<>> missingEntries;
  // Last record-wide call: the header words the driver was handed.
  int32_t seenSize = -1;
  int32_t seenHeaderWord = -1;

  // Answers like the emulator's ZC-L2048 as it leaves the factory, for
  // pictures of the window.
  void AnswerLikeAFactoryZcL2048();

  // A loader that serves this camera's entries: from the scripted driver
  // library through the platform's loader where the build has one, else
  // from this process.
  std::unique_ptr<LibraryLoader> MakeLoader(LoaderLog& loaderLog);
};

// The record of a typical camera.
CameraParamBlock MakeRecord(int32_t gain, int32_t workMode, int32_t exposureLines,
                            int32_t frameRateIndex);

}  // namespace zelcam::testing

#endif
