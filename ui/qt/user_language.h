// The user's language as Qt reads it from the locale (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG): English for an English locale, Chinese otherwise.
#ifndef ZELCAM_UI_QT_USER_LANGUAGE_H
#define ZELCAM_UI_QT_USER_LANGUAGE_H

#include "res/language.h"

namespace zelcam::ui {

res::Language UserLanguage();

}  // namespace zelcam::ui

#endif
