// The language a test run expects the panel to speak: CTest runs the
// Windows tests once under a Chinese locale and once under an English one,
// and says which in ZELCAM_TEST_LANGUAGE ("English"; Chinese otherwise).
#ifndef ZELCAM_TESTS_TEST_LANGUAGE_H
#define ZELCAM_TESTS_TEST_LANGUAGE_H

#include <cstdlib>
#include <cstring>

#include "res/language.h"

namespace zelcam::testing {

inline res::Language ExpectedLanguage() {
  const char* language = std::getenv("ZELCAM_TEST_LANGUAGE");
  return language != nullptr && std::strcmp(language, "English") == 0 ? res::Language::English
                                                                      : res::Language::Chinese;
}

}  // namespace zelcam::testing

#endif
