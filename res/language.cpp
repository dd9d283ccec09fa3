/*
 * Holds the one current language and chooses one from a user's list. Choosing stores nothing: the
 * result takes effect only through SetCurrentLanguage, and later calls that default to
 * CurrentLanguage then use it.
 */
#include "res/language.h"

#include <cctype>

namespace zelcam::res {
namespace {

Language current = Language::Chinese;

// "zh" of "zh_CN.UTF-8", "zh-Hans-CN" or "ZH".
std::string PrimaryLanguage(const std::string& name) {
  std::string primary;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char cast.
    primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return primary;
}

}  // namespace

Language CurrentLanguage() { return current; }

void SetCurrentLanguage(Language language) { current = language; }

Language LanguageForUiLanguages(const std::vector<std::string>& uiLanguages) {
  for (const std::string& name : uiLanguages) {
    // For "de_DE", "en_US", "zh_CN", "de" is passed over and English returned.
    const std::string primary = PrimaryLanguage(name);
    if (primary == "en") return Language::English;
    if (primary == "zh") return Language::Chinese;
  }
  return Language::Chinese;
}

WindowsLanguageId WindowsResourceLanguage(Language language) {
  // LANG_CHINESE (Simplified, neutral) and LANG_ENGLISH, SUBLANG_NEUTRAL.
  return language == Language::English ? WindowsLanguageId{0x09, 0x00} : WindowsLanguageId{0x04, 0x00};
}

}  // namespace zelcam::res
