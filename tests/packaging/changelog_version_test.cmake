# The Debian changelog's latest entry names the version in the top
# project(): the packages carry that changelog, and Debian takes a package's
# version history from it.
#   cmake -DCHANGELOG=packaging/changelog -DVERSION=1.0.0.1 -P changelog_version_test.cmake
file(READ "${CHANGELOG}" text)
string(REGEX MATCH "^[^\n]*" first "${text}")
if(NOT first MATCHES "^zel-camera-example \\(([^)]+)\\) [a-z-]+; urgency=[a-z]+$")
  message(FATAL_ERROR "${CHANGELOG}: its first line is no changelog entry: \"${first}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: its latest entry is version ${CMAKE_MATCH_1}, the project's "
                      "version is ${VERSION}: add an entry for ${VERSION} at its top")
endif()
