/*
 * Hands the locale's UI languages, in Qt's order of preference, to res, which picks the language.
 */
#include "ui/qt/user_language.h"

#include <QLocale>
#include <QStringList>

namespace zelcam::ui {

res::Language UserLanguage() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale().uiLanguages()) languages.push_back(language.toStdString());
  return res::LanguageForUiLanguages(languages);
}

}  // namespace zelcam::ui
