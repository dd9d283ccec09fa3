// Where this build tree put the programs, libraries and files that tests
// and benchmarks run or read. They are written once, into a source file
// CMake generates for the tree (build_tree.cpp), and not onto compile
// lines: a path on a compile line made each file that used it compile
// anew in every clone, ccache or not. An empty path: not in this build
// (the window without the window's build, the emulator under Windows).
#ifndef ZELCAM_TESTS_SUPPORT_BUILD_TREE_H
#define ZELCAM_TESTS_SUPPORT_BUILD_TREE_H

#if defined(_WIN32)
#include <string>
#endif

namespace zelcam::testing::build_tree {

extern const char kStandinLibrary[];        // the stand-in driver library
extern const char kStandinFolder[];         // and its folder
extern const char kSimExecutable[];         // the camera emulator (Linux)
extern const char kScriptedLibrary[];       // the scripted camera as a library
extern const char kScriptedDriverFolder[];  // the same under the driver's name
extern const char kCtlExecutable[];         // zelcam-ctl
extern const char kPanelExecutable[];       // the window's program
extern const char kPrintUiLanguage[];       // the Qt language probe
extern const char kProbeRoot[];             // the loader's probe libraries
extern const char kSimReadme[];             // sim/README.md of the sources

#if defined(_WIN32)
// A path as the wide-character calls take it.
std::wstring Wide(const char* path);
#endif

}  // namespace zelcam::testing::build_tree

#endif
