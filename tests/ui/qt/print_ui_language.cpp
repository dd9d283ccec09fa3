// Prints the language the panel takes from this process's locale, "Chinese"
// or "English", for the test that runs it under each locale.
#include <QCoreApplication>
#include <cstdio>

#include "ui/qt/user_language.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool english = zelcam::ui::UserLanguage() == zelcam::res::Language::English;
  std::puts(english ? "English" : "Chinese");
  return 0;
}
