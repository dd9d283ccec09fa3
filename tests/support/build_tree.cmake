# tests/support/build_tree.cpp of this tree: the paths that
# support/build_tree.h declares, for zelcam_test_support. Included from the
# top-level CMakeLists.txt once every target is defined.
set(zelcam_build_tree_source ${PROJECT_BINARY_DIR}/tests/support/build_tree.cpp)
# $<TARGET_FILE:...> of a target that this tree may not have, or "".
function(zelcam_target_path variable target what)
  set(${variable} "$<$<TARGET_EXISTS:${target}>:$<${what}:${target}>>" PARENT_SCOPE)
endfunction()
zelcam_target_path(standin_library zelcamera TARGET_FILE)
zelcam_target_path(standin_folder zelcamera TARGET_FILE_DIR)
zelcam_target_path(scripted_driver_folder scripted_driver TARGET_FILE_DIR)
zelcam_target_path(ctl_executable zelcam-ctl TARGET_FILE)
zelcam_target_path(panel_executable zel-camera-example TARGET_FILE)
zelcam_target_path(print_ui_language print-ui-language TARGET_FILE)
if(WIN32)
  # Under Wine the emulator is the Linux build's, named at run time; the
  # scripted camera is found by the Windows loader beside the tests.
  set(sim_executable "")
  set(scripted_library "scripted_zelcamera.dll")
else()
  zelcam_target_path(sim_executable zelcam-sim TARGET_FILE)
  zelcam_target_path(scripted_library scripted_zelcamera TARGET_FILE)
endif()
# (One string: a list would take the semicolons for its separators.)
string(CONCAT zelcam_build_tree_content
  "// Made by CMake (tests/support/build_tree.cmake) for this build tree.\n"
  "#include \"support/build_tree.h\"\n"
  "\n"
  "namespace zelcam::testing::build_tree {\n"
  "\n"
  "const char kStandinLibrary[] = \"${standin_library}\";\n"
  "const char kStandinFolder[] = \"${standin_folder}\";\n"
  "const char kSimExecutable[] = \"${sim_executable}\";\n"
  "const char kScriptedLibrary[] = \"${scripted_library}\";\n"
  "const char kScriptedDriverFolder[] = \"${scripted_driver_folder}\";\n"
  "const char kCtlExecutable[] = \"${ctl_executable}\";\n"
  "const char kPanelExecutable[] = \"${panel_executable}\";\n"
  "const char kPrintUiLanguage[] = \"${print_ui_language}\";\n"
  "const char kProbeRoot[] = \"${ZELCAM_PROBE_ROOT}\";\n"
  "const char kSimReadme[] = \"${PROJECT_SOURCE_DIR}/sim/README.md\";\n"
  "\n"
  "}  // namespace zelcam::testing::build_tree\n")
file(GENERATE OUTPUT ${zelcam_build_tree_source} CONTENT "${zelcam_build_tree_content}")
target_sources(zelcam_test_support PRIVATE ${zelcam_build_tree_source})
