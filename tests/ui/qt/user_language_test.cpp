// The panel's language under each locale, as Qt reads the locale from the
// environment when the program starts: one process per case.
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include "support/build_tree.h"

// Runs a separate probe program under chosen locale variables and checks the language name it
// prints. The data slot fills a table of environments and expected names, and Qt Test runs the
// test slot once per row, each with a fresh process. The rows fix the precedence: LC_ALL beats
// LC_MESSAGES, which beats LANG.
class UserLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with the test by its _data suffix, so rename both together.
  void followsTheLocale_data();
  void followsTheLocale();
};

using Environment = QMap<QString, QString>;
// The alias keeps the comma of QMap<QString, QString> out of the macro's argument list, where it
// would split the type in two.
Q_DECLARE_METATYPE(Environment)

void UserLanguageTest::followsTheLocale_data() {
  QTest::addColumn<Environment>("environment");
  QTest::addColumn<QString>("language");
  // Chinese is the fallback, but a LANGUAGE list is searched past unsupported entries: "de:en"
  // expects English.
  const struct {
    const char* name;
    Environment environment;
    const char* language;
  } cases[] = {
      {"en_US", {{"LANG", "en_US.UTF-8"}}, "English"},
      {"en_GB", {{"LANG", "en_GB.UTF-8"}}, "English"},
      {"zh_CN", {{"LANG", "zh_CN.UTF-8"}}, "Chinese"},
      {"zh_TW", {{"LANG", "zh_TW.UTF-8"}}, "Chinese"},
      {"C", {{"LANG", "C"}}, "Chinese"},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}, "Chinese"},
      {"POSIX", {{"LANG", "POSIX"}}, "Chinese"},
      {"nothing set", {}, "Chinese"},
      {"another language", {{"LANG", "de_DE.UTF-8"}}, "Chinese"},
      {"LC_MESSAGES over LANG", {{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "English"},
      {"LC_MESSAGES Chinese", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "Chinese"},
      {"LC_ALL over LANG", {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, "English"},
      {"LC_ALL C", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}}, "Chinese"},
      {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, "English"},
      {"LANGUAGE English", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, "English"},
      {"LANGUAGE Chinese first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN:en"}}, "Chinese"},
      {"LANGUAGE English after another", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:en"}}, "English"},
  };
  // Values are streamed in the order the columns were added.
  for (const auto& c : cases) QTest::newRow(c.name) << c.environment << QString(c.language);
}

void UserLanguageTest::followsTheLocale() {
  QFETCH(Environment, environment);
  QFETCH(QString, language);
  // Starts empty instead of copying the system environment, so the machine's own LC_ALL cannot
  // override a row's LANG.
  QProcessEnvironment only;
  for (auto it = environment.cbegin(); it != environment.cend(); ++it) only.insert(it.key(), it.value());
  QProcess probe;
  probe.setProcessEnvironment(only);
  probe.start(QString::fromUtf8(zelcam::testing::build_tree::kPrintUiLanguage), {});
  // Also false if the probe could not start; QVERIFY then leaves the test before any output is
  // compared.
  QVERIFY(probe.waitForFinished(30000));
  QCOMPARE(probe.exitCode(), 0);
  // Trimming drops the line ending, so "English\n" matches "English".
  QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), language);
}

QTEST_GUILESS_MAIN(UserLanguageTest)
#include "user_language_test.moc"
