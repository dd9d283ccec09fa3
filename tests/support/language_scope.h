// The panel's language for one scope of a test, the one before restored on
// the way out.
#ifndef ZELCAM_TESTS_LANGUAGE_SCOPE_H
#define ZELCAM_TESTS_LANGUAGE_SCOPE_H

#include "res/language.h"

namespace zelcam::testing {

class LanguageScope {
 public:
  explicit LanguageScope(res::Language language) : saved_(res::CurrentLanguage()) {
    res::SetCurrentLanguage(language);
  }
  ~LanguageScope() { res::SetCurrentLanguage(saved_); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  res::Language saved_;
};

}  // namespace zelcam::testing

#endif
