// The two languages the panel speaks, and which one it speaks now.
#ifndef ZELCAM_RES_LANGUAGE_H
#define ZELCAM_RES_LANGUAGE_H

#include <string>
#include <vector>

namespace zelcam::res {

// Chinese holds the texts of record; English stands beside each of them.
enum class Language { Chinese, English };

inline constexpr Language kLanguages[] = {Language::Chinese, Language::English};

// The language of every text the window and the camera control show:
// Chinese until the front end sets the user's.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

// The language for a user whose UI languages are these, most wanted first,
// as locale names ("en_US.UTF-8") or language tags ("zh-Hans-CN"): the
// first English or Chinese one decides, others are passed over, and a list
// with neither means Chinese; so does a locale that names no language
// ("C", "POSIX", "C.UTF-8").
Language LanguageForUiLanguages(const std::vector<std::string>& uiLanguages);

// The ids a language's Windows resources carry (the resource script's
// LANGUAGE statement). Each has the neutral sublanguage, so that every
// English UI language finds the English resources and every Chinese one the
// Chinese; Chinese has the lower id, which Windows takes when neither
// matches the user's language.
struct WindowsLanguageId {
  int primary;
  int sub;
};
WindowsLanguageId WindowsResourceLanguage(Language language);

}  // namespace zelcam::res

#endif
