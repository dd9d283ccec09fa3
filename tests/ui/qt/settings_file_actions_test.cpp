// The window's settings-file items on the offscreen platform, against a
// scripted camera: in the context menu beside About, greyed while no camera
// is connected, reached from the keyboard; their files go to and come from
// zelcam-ctl; a bad file, another camera type, a refused and a clamped value.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "ctl/program_run.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "support/emulator_process.h"
#include "support/qt_widget_watch.h"
#include "support/scripted_camera.h"
#include "support/scripted_ctl.h"
#include "ui/qt/zel camera exampledlg.h"

using zelcam::res::Language;
// QtTest carries row values in a QVariant, so addColumn<Language> and QFETCH need the enum known
// to the meta-type system. The macro specialises a Qt template and therefore has to stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(zelcam::res::Language)

using zelcam::CameraDriver;
using zelcam::testing::EventLog;
using zelcam::testing::LoaderLog;
using zelcam::testing::MakeRecord;
using zelcam::testing::ReadWholeFile;
using zelcam::testing::RunScriptedCtl;
using zelcam::testing::ScriptedCamera;
using zelcam::testing::WhenShown;
using zelcam::testing::TemporaryFolder;
using zelcam::testing::WriteWholeFile;
using zelcam::ui::SettingsFileActions;

namespace {

// A settings file as zelcam-ctl writes one, from the scripted camera's type.
QByteArray SettingsText(const char* mode, int fps, int exposureUs, int gain, int typeCode = 21,
                        const char* type = "ZC-1000") {
  // Each arg() fills the lowest numbered marker still left, so the calls must keep the order %1 to
  // %6. The layout matters to the byte: two save tests compare the window's file with this text
  // whole. typeCode is written in decimal, so 0x4096 appears as 16534.
  return QStringLiteral(
             "{\n"
             "  \"format\": \"zelcam-settings\",\n"
             "  \"version\": 1,\n"
             "  \"camera\": {\"type\": \"%1\", \"type_code\": %2, \"version_code\": 3},\n"
             "  \"settings\": {\"mode\": \"%3\", \"rate_fps\": %4, \"exposure_us\": %5, \"gain\": %6}\n"
             "}\n")
      .arg(type)
      .arg(typeCode)
      .arg(mode)
      .arg(fps)
      .arg(exposureUs)
      .arg(gain)
      .toUtf8();
}

// What the menu showed: each item's text, whether it could be chosen, and
// its name for a screen reader.
struct MenuItem {
  QString text;
  bool enabled = false;
  QString accessibleName;
};

}  // namespace

// Drives a real CameraExampleDlg over a CameraDriver whose loader comes from a scripted camera.
// The window's message, question and file-dialog hooks are replaced by lambdas that record what
// they were given, while the calls that reach the camera land in log. A test acts through keys,
// clicks or actions, then compares those records with the controls' text. Two tests put the
// platform's own dialog or box back and steer it from a timer.
class SettingsFileActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void itemsFollowTheConnection();
  // QtTest pairs a slot with the one of the same name plus _data and runs it once for each row
  // added there, with init() and cleanup() around each run.
  void itemsAreReachedFromTheKeyboardAndNamed_data();
  void itemsAreReachedFromTheKeyboardAndNamed();
  void saveWritesAFileZelcamCtlLoads();
  void loadAppliesAZelcamCtlFileAndShowsTheReadBack();
  void badFileChangesNothingAndSaysWhy_data();
  void badFileChangesNothingAndSaysWhy();
  void anotherCameraTypeAsksFirst();
  void refusedAndClampedValuesAreSaid_data();
  void refusedAndClampedValuesAreSaid();
  void aSaveThatFailsSaysWhy();
  void fileDialogOffersJsonAndAsksBeforeReplacing();
  void theBoxShowsTheFilesWordsAsPlainText();

 private:
  // The old window goes before the new one is built, so two never share the driver, and the
  // language is set before the constructor reads its texts. A QVERIFY that fails in here returns
  // from this helper only; the calling test is marked failed but runs on.
  void rebuildIn(Language language, bool fakeDialogs = true) {
    dlg.reset();
    zelcam::res::SetCurrentLanguage(language);
    dlg = std::make_unique<CameraExampleDlg>(*driver);
    // Gives the shape of the application's override cursor, or -1 when none is set. It is sampled
    // while a box would be waiting, since by the time the action returns a busy cursor may already
    // have been taken down.
    const auto cursor = [] {
      const QCursor* shown = QApplication::overrideCursor();
      return shown != nullptr ? int(shown->shape()) : -1;
    };
    dlg->setMessagePresenter([this, cursor](const QString& text) {
      messages << text;
      cursorsDuringBoxes << cursor();
    });
    SettingsFileActions& files = dlg->settingsFileActions();
    // The lambda reads answer when the question is asked, not when it is installed, so a test can
    // change its reply between two loads.
    files.setQuestionPresenter([this, cursor](const QString& question) {
      questions << question;
      cursorsDuringBoxes << cursor();
      return answer;
    });
    if (fakeDialogs) {
      // Stands in for the file dialog: it notes whether a save or a load asked and hands back
      // chosenFile. init() leaves that path empty, which plays the part of a cancelled dialog.
      files.setFileChooser([this](SettingsFileActions::FileChoice choice) {
        choices << choice;
        return chosenFile;
      });
    }
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  }
  template <typename Widget>
  Widget* control(int id) const {
    // The window names its controls with their resource id in decimal. An unknown id ends the run
    // with qFatal, so callers use the result without a null check.
    auto* widget = dlg->findChild<Widget*>(QString::number(id));
    if (widget == nullptr) qFatal("no control %d", id);
    return widget;
  }
  // Steps down from the current entry with real key presses, as a user would. With nothing
  // selected the index is -1, so choosePort(0) presses Down once; an index at or above the wanted
  // one presses nothing. The start index is read once, before the first press.
  void choosePort(int index) {
    QComboBox* ports = control<QComboBox>(IDC_PORT);
    ports->setFocus();
    for (int i = ports->currentIndex(); i < index; ++i) QTest::keyClick(ports, Qt::Key_Down);
  }
  void click(int id) { QTest::mouseClick(control<QAbstractButton>(id), Qt::LeftButton); }
  QString text(int id) const { return control<QLineEdit>(id)->text(); }

  // Presses key in the focused control, which opens the window's menu, and
  // then does with the menu what act does (by default: Escape).
  QList<MenuItem> openMenu(Qt::Key key = Qt::Key_Menu, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                           std::function<void(QMenu*)> act = {}) {
    QList<MenuItem> items;
    // The watch has to be in place before the key goes out: a menu that runs its own event loop
    // holds keyClick until it closes, and only a timer can look at it meanwhile.
    const auto watch = WhenShown<QMenu>(&QApplication::activePopupWidget, [&](QMenu* menu) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
      const QList<QAction*> actions = menu->actions();
      // The accessible children are counted like the actions, separators included, so i must run
      // over both together. Separators are left out of the result only, which puts the two
      // settings items at 0 and 1.
      for (int i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator()) continue;
        const QString name = face != nullptr && face->child(i) != nullptr
                                 ? face->child(i)->text(QAccessible::Name)
                                 : QString();
        items << MenuItem{actions[i]->text(), actions[i]->isEnabled(), name};
      }
      // Outside this slot: what the item starts may run a loop of its own.
      QTimer::singleShot(0, menu, [menu, act] {
        if (act)
          act(menu);
        else
          QTest::keyClick(menu, Qt::Key_Escape);
      });
    });
    // With no control focused, the key goes to the window itself.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dlg.get();
    QTest::keyClick(focus, key, modifiers);
    // No popup on its own would also be true of a menu that never opened; the watch still being
    // active tells the two cases apart.
    if (!QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr && !watch->isActive(); }))
      QTest::qFail("the menu did not close", __FILE__, __LINE__);
    return items;
  }
  // Whether the two settings items could be chosen, as the menu shows them.
  QList<bool> itemsEnabled() {
    QList<bool> enabled;
    const QList<MenuItem> items = openMenu();
    // Bounded by the list's size, so a menu with too few items gives a short list that fails the
    // caller's comparison instead of an index out of range.
    for (int i = 0; i < 2 && i < items.size(); ++i) enabled << items[i].enabled;
    return enabled;
  }
  // The path has to be set first, because trigger() asks the file chooser before it returns.
  // Callers connect with choosePort beforehand, as the item is greyed without a camera.
  void load(const QString& path) {
    chosenFile = path;
    dlg->settingsFileActions().loadAction()->trigger();
  }
  void save(const QString& path) {
    chosenFile = path;
    dlg->settingsFileActions().saveAction()->trigger();
  }
  // Connecting also writes to the log, so a test clears it after choosePort and before the step it
  // wants to prove silent.
  bool anyDriverCall() const { return !log.empty(); }
  // A box may wait with no override cursor (-1) or with an arrow, but not under a busy one. The
  // last check wants no override left at all, so each one pushed during the action has been
  // popped.
  void expectArrowWhileBoxesWaited() {
    for (int shape : cursorsDuringBoxes) QVERIFY(shape == -1 || shape == int(Qt::ArrowCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // These are declared in order of dependence: the camera writes to log, the driver loads through
  // the camera, and the window uses the driver. Destruction runs the other way, so nothing
  // outlives what it refers to.
  EventLog log;
  std::unique_ptr<ScriptedCamera> camera;
  LoaderLog loaderLog;
  std::unique_ptr<CameraDriver> driver;
  std::unique_ptr<CameraExampleDlg> dlg;
  std::unique_ptr<TemporaryFolder> folder;
  QStringList messages;
  QStringList questions;
  QList<int> cursorsDuringBoxes;
  QList<SettingsFileActions::FileChoice> choices;
  QString chosenFile;
  bool answer = false;
};

// One test object serves all tests and rows, so the records of the last run are emptied here.
// Folder, camera, driver and window are made anew, each after the one it needs.
void SettingsFileActionsTest::init() {
  log.clear();
  messages.clear();
  questions.clear();
  cursorsDuringBoxes.clear();
  choices.clear();
  chosenFile.clear();
  answer = false;
  folder = std::make_unique<TemporaryFolder>();
  camera = std::make_unique<ScriptedCamera>(log);
  driver = std::make_unique<CameraDriver>(camera->MakeLoader(loaderLog), "scripted");
  rebuildIn(Language::Chinese);
}

// Takes things down in the reverse of init(): the window first, while its driver still exists, and
// the driver before the camera behind it. The language is global to the process, so it is put back
// too.
void SettingsFileActionsTest::cleanup() {
  dlg.reset();
  driver.reset();
  camera.reset();
  folder.reset();
  zelcam::res::SetCurrentLanguage(Language::Chinese);
}

// Greyed whenever the control is not connected: at start, after a close,
// after an open that failed, after a store or factory restore that lost the
// camera; usable after each port choice that connects.
void SettingsFileActionsTest::itemsFollowTheConnection() {
  const QList<bool> greyed{false, false}, usable{true, true};
  QCOMPARE(itemsEnabled(), greyed);
  choosePort(0);
  QCOMPARE(itemsEnabled(), usable);
  click(IDC_CLOSE_CAMERA);
  QCOMPARE(itemsEnabled(), greyed);
  choosePort(1);
  QCOMPARE(itemsEnabled(), usable);
  // A store that the camera answers with 0 makes the window give up its connection, and the items
  // must follow.
  camera->memorizeResult = 0;
  click(IDC_STORE);
  QCOMPARE(dlg->control().connected(), 0);
  QCOMPARE(itemsEnabled(), greyed);
  camera->memorizeResult = 1;
  // COM3, index 2, has to be among the ports present before it is chosen, or the open would fail
  // and the items would stay greyed for another reason.
  camera->presentPorts = {"COM1", "COM2", "COM3"};
  choosePort(2);
  QCOMPARE(itemsEnabled(), usable);
  camera->setResults[zelcam::PARAM_FACTORY] = 0;
  click(IDC_FACTORY);
  QCOMPARE(itemsEnabled(), greyed);
  camera->setResults.clear();
  camera->presentPorts = {"COM1"};
  choosePort(3);  // COM4: nothing there
  QCOMPARE(dlg->control().cameraHandle(), nullptr);
  QCOMPARE(itemsEnabled(), greyed);
  // Opening the menu and leaving it with Escape must not start either item.
  QVERIFY(choices.isEmpty());
}

void SettingsFileActionsTest::itemsAreReachedFromTheKeyboardAndNamed_data() {
  QTest::addColumn<Language>("language");
  // Keys and modifiers travel as int, which QVariant knows without a declaration, and are cast
  // back in the test.
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("focus");
  QTest::addColumn<QStringList>("names");
  // Accessible names carry no & marker. The Chinese names show the access key in brackets; in the
  // English ones V and L are letters of Save and Load, so the same two keys serve all rows.
  const QStringList chinese{"保存设置到文件(V)...", "从文件载入设置(L)...", "关于 Zel Camera Example(A)..."};
  const QStringList english{"Save Settings to File...", "Load Settings from File...",
                            "About Zel Camera Example..."};
  QTest::newRow("menu key in the port list") << Language::Chinese << int(Qt::Key_Menu)
                                             << int(Qt::NoModifier) << IDC_PORT << chinese;
  QTest::newRow("Shift+F10 in the gain field") << Language::Chinese << int(Qt::Key_F10)
                                               << int(Qt::ShiftModifier) << IDC_GAIN << chinese;
  QTest::newRow("English, menu key on a button") << Language::English << int(Qt::Key_Menu)
                                                 << int(Qt::NoModifier) << IDC_STORE << english;
}

// The menu key or Shift+F10 opens the menu wherever the focus is; each item
// is named for a screen reader and chosen with its access key.
void SettingsFileActionsTest::itemsAreReachedFromTheKeyboardAndNamed() {
  QFETCH(Language, language);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, focus);
  QFETCH(QStringList, names);
  rebuildIn(language);
  choosePort(0);
  // choosePort leaves the focus in the port list, so the row's control takes it only now.
  control<QWidget>(focus)->setFocus();
  const QList<MenuItem> items = openMenu(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QStringList shownNames;
  for (const MenuItem& item : items) shownNames << item.accessibleName;
  // This comparison returns from the test when it fails, so the indexing below can rely on three
  // items.
  QCOMPARE(shownNames, names);
  QVERIFY(items[0].enabled && items[1].enabled);
  QVERIFY(control<QWidget>(focus)->hasFocus());

  const struct {
    Qt::Key accessKey;
    SettingsFileActions::FileChoice choice;
  } keys[] = {{Qt::Key_V, SettingsFileActions::FileChoice::Save},
              {Qt::Key_L, SettingsFileActions::FileChoice::Load}};
  for (const auto& k : keys) {
    // Emptied for each key, so the comparison also shows that one key press asked for a file
    // exactly once.
    choices.clear();
    openMenu(Qt::Key(key), Qt::KeyboardModifiers(modifiers),
             [accessKey = k.accessKey](QMenu* menu) { QTest::keyClick(menu, accessKey); });
    QCOMPARE(choices, QList<SettingsFileActions::FileChoice>({k.choice}));
  }
  QVERIFY(messages.isEmpty());  // the dialog was cancelled: nothing more
}

// What the window saves is the camera read afresh, and zelcam-ctl loads it
// onto a camera of the same type as it stands.
void SettingsFileActionsTest::saveWritesAFileZelcamCtlLoads() {
  choosePort(0);
  // The record holds gain 300, mode 2 (edge), 500 exposure lines and rate index 3. At 4 us a line
  // that is 2000 us, and index 3 in 20, 25, 30, 40 is 40 fps: the values expected in the window
  // and the file.
  camera->current = MakeRecord(300, 2, 500, 3);  // changed since the connect
  const std::string path = *folder / "saved.json";
  save(QString::fromStdString(path));
  QCOMPARE(choices, QList<SettingsFileActions::FileChoice>({SettingsFileActions::FileChoice::Save}));
  QVERIFY(messages.isEmpty());
  QCOMPARE(text(IDC_GAIN), QString("300"));  // the window shows what it saved
  QCOMPARE(text(IDC_EXPOSURE), QString("2000"));
  QVERIFY(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QCOMPARE(QByteArray::fromStdString(ReadWholeFile(path)), SettingsText("edge", 40, 2000, 300));

  // The receiving camera starts with gain 64, mode 1, 1000 lines and rate index 2, different in
  // all four, so the output below can only come from the file.
  const zelcam::testing::ProgramRun loaded =
      RunScriptedCtl(folder->path(), "type ZC-1000\ntype_code 21\nrecord 64 1 1000 2\n", {"COM1", "load", path});
  QVERIFY2(loaded.exitCode == 0, loaded.err.c_str());
  QVERIFY2(loaded.out.find("mode       edge\n"
                           "exposure   2000 us (500 lines)\n"
                           "rate       40 fps (index 3)\n"
                           "gain       300\n") != std::string::npos,
           loaded.out.c_str());
  expectArrowWhileBoxesWaited();
}

// A file zelcam-ctl saved is sent setting by setting, and the window shows
// what the camera holds afterwards.
void SettingsFileActionsTest::loadAppliesAZelcamCtlFileAndShowsTheReadBack() {
  const std::string path = *folder / "ctl.json";
  // Gain 500, mode 2 (edge), 750 lines and rate index 5 become 500, edge, 3000 us and 60 fps in
  // the file, and go back to lines and index when sent.
  const zelcam::testing::ProgramRun saved =
      RunScriptedCtl(folder->path(), "type ZC-1000\ntype_code 21\nrecord 500 2 750 5\n", {"COM1", "save", path});
  QVERIFY2(saved.exitCode == 0, saved.err.c_str());
  // Makes the scripted camera hold what it is sent; otherwise the read-back could not show the
  // file's values.
  camera->keepsSets = true;
  choosePort(0);
  log.clear();
  load(QString::fromStdString(path));
  QCOMPARE(choices, QList<SettingsFileActions::FileChoice>({SettingsFileActions::FileChoice::Load}));
  const EventLog sets = [&] {
    EventLog found;
    for (const std::string& event : log)
      if (event.rfind("Set(", 0) == 0) found.push_back(event);
    return found;
  }();
  // Mode, rate, exposure, gain: the range allowed for the exposure depends on mode and rate, so
  // both must be in place before it. The exposure goes out as 3000 / 4 = 750 lines.
  QCOMPARE(sets, EventLog({"Set(2,2,0)", "Set(14,5,0)", "Set(9,750,0)", "Set(1,500,0)"}));
  // Read back after the sets.
  const auto lastSet = std::find(log.rbegin(), log.rend(), "Set(1,500,0)");
  QVERIFY(std::find(log.rbegin(), lastSet, "Get(-1,record,0)") != lastSet);
  QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
  QVERIFY(questions.isEmpty());
  QCOMPARE(text(IDC_GAIN), QString("500"));
  QCOMPARE(text(IDC_EXPOSURE), QString("3000"));
  QVERIFY(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QCOMPARE(control<QComboBox>(IDC_FRAME_RATE)->currentText(), QString("60"));
  expectArrowWhileBoxesWaited();
}

void SettingsFileActionsTest::badFileChangesNothingAndSaysWhy_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<QByteArray>("content");  // empty: no such file
  QTest::addColumn<QString>("message");
  const QString chinese = "设置文件 bad.json 未载入，没有向摄像机发送任何设置：\n%1。";
  const QString english = "The settings file bad.json was not loaded; nothing was sent to the camera:\n%1.";
  // Slips one extra name into the settings object of a text that is otherwise good, so that name
  // is the only thing to complain of.
  QByteArray unknownName = SettingsText("edge", 40, 2000, 300);
  unknownName.replace("\"gain\": 300", "\"gain\": 300, \"colour\": 1");
  // Columns count from 1: the brace is 1, the first name with its quotes 2 to 9, and the second
  // name's opening quote stands at 15.
  QTest::newRow("not JSON") << Language::Chinese << QByteArray("{\"format\": 1, \"format\": 2}")
                            << chinese.arg("不是 JSON：第 1 行，第 15 列：“format”出现了两次");
  QTest::newRow("an unknown name") << Language::Chinese << unknownName
                                   << chinese.arg("“settings”含有未知的名称“colour”");
  QTest::newRow("a gain out of bounds") << Language::Chinese << SettingsText("edge", 40, 2000, 2000)
                                        << chinese.arg("gain 2000：只允许 0 到 1023 之间的整数");
  // 35 lies within the range of the rates but is not in the list, so a check of the bounds alone
  // would let it through.
  QTest::newRow("English, a rate not listed")
      << Language::English << SettingsText("edge", 35, 2000, 300)
      << english.arg("rate_fps 35: one of 20, 25, 30, 40, 50, 60, 65, 70 frames per second is allowed");
  QTest::newRow("English, no such file") << Language::English << QByteArray()
                                         << english.arg("cannot read the settings file: No such file or directory");
}

// Nothing reaches the camera, the window stays as it was, and the box says
// why in the window's language.
void SettingsFileActionsTest::badFileChangesNothingAndSaysWhy() {
  QFETCH(Language, language);
  QFETCH(QByteArray, content);
  QFETCH(QString, message);
  rebuildIn(language);
  choosePort(0);
  const std::string path = *folder / "bad.json";
  if (!content.isEmpty()) WriteWholeFile(path, content.toStdString());
  // Drops the calls made while connecting, so whatever is logged from here on comes from the load.
  log.clear();
  const zelcam::DisplayValues before = dlg->display();
  load(QString::fromStdString(path));
  QCOMPARE(messages, QStringList({message}));
  QVERIFY(!anyDriverCall());
  QVERIFY(questions.isEmpty());
  QCOMPARE(dlg->display().gain, before.gain);
  QCOMPARE(dlg->display().exposureUs, before.exposureUs);
  QCOMPARE(text(IDC_GAIN), QString("100"));
  expectArrowWhileBoxesWaited();
}

// A file saved from a camera of another type is sent only when the user
// says yes; no sends nothing at all.
void SettingsFileActionsTest::anotherCameraTypeAsksFirst() {
  camera->keepsSets = true;
  choosePort(0);
  const std::string path = *folder / "other.json";
  // The code reaches the file as decimal 16534, but the question shows both codes in hexadecimal:
  // 0x4096 for the file and 0x15 for the connected camera's 21.
  WriteWholeFile(path, SettingsText("edge", 40, 2000, 300, 0x4096, "ZC-L4096").toStdString());
  log.clear();
  answer = false;
  load(QString::fromStdString(path));
  QCOMPARE(questions,
           QStringList({"设置文件 other.json 是从 ZC-L4096 型摄像机（型号代码 0x4096）保存的，而连接的摄像机是 "
                        "ZC-1000 型（型号代码 0x15）。\n仍要把文件中的设置发送到这台摄像机吗？"}));
  // Even a read would show here, so declining leaves the camera wholly untouched.
  QVERIFY(!anyDriverCall());
  QVERIFY(messages.isEmpty());
  QCOMPARE(text(IDC_GAIN), QString("100"));

  answer = true;
  load(QString::fromStdString(path));
  // The first question is still in the list; the second load added one more, so an earlier no is
  // not remembered and neither is a yes assumed.
  QCOMPARE(questions.size(), 2);
  QVERIFY(std::find(log.begin(), log.end(), "Set(1,300,0)") != log.end());
  QCOMPARE(text(IDC_GAIN), QString("300"));
  QVERIFY(messages.isEmpty());
  expectArrowWhileBoxesWaited();
}

void SettingsFileActionsTest::refusedAndClampedValuesAreSaid_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<bool>("gainRefused");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("gainShown");
  // 10000 us would be 2500 lines of 4 us, above the 1000 the camera takes here, so the exposure
  // becomes 1000 * 4 = 4000 us. A value refused or changed does not hide the others: the box has a
  // line for each setting.
  QTest::newRow("a refused and a clamped value")
      << Language::Chinese << true
      << QString("设置文件 line.json 只有一部分被摄像机采用：\n"
                 "工作模式：连续，已采用。\n"
                 "帧频：50，已采用。\n"
                 "曝光时间（微秒）：10000 超出当前工作模式和帧频允许的范围，已改为 4000。\n"
                 "增益：300 被摄像机拒绝（错误代码 9），摄像机保持 100。\n"
                 "窗口显示的是摄像机现在的设置。")
      << "100";
  QTest::newRow("English, a clamped value")
      << Language::English << false
      << QString("The settings file line.json was loaded, but the camera adjusted a value:\n"
                 "Work mode: Free run, applied.\n"
                 "Frame rate: 50, applied.\n"
                 "Exposure time (microseconds): 10000 is outside the range the work mode and frame "
                 "rate allow, and was set to 4000.\n"
                 "Gain: 300, applied.\n"
                 "The window shows the settings the camera holds now.")
      << "300";
}

// The box names what was applied and what was not; the window shows what
// the camera holds, read back.
void SettingsFileActionsTest::refusedAndClampedValuesAreSaid() {
  QFETCH(Language, language);
  QFETCH(bool, gainRefused);
  QFETCH(QString, message);
  QFETCH(QString, gainShown);
  rebuildIn(language);
  camera->keepsSets = true;  // up to 1000 lines of 4 us
  choosePort(0);
  if (gainRefused) {
    // Only the gain is refused, with error code 9 to be quoted in the box. The camera then keeps
    // its 100, which the window must show instead of the file's 300.
    camera->setResults[zelcam::PARAM_GAIN] = 0;
    camera->lastError = 9;
  }
  const std::string path = *folder / "line.json";
  WriteWholeFile(path, SettingsText("continuous", 50, 10000, 300).toStdString());
  load(QString::fromStdString(path));
  QCOMPARE(messages, QStringList({message}));
  QCOMPARE(text(IDC_EXPOSURE), QString("4000"));
  QCOMPARE(text(IDC_GAIN), gainShown);
  QCOMPARE(control<QComboBox>(IDC_FRAME_RATE)->currentText(), QString("50"));
  expectArrowWhileBoxesWaited();
}

// A save that cannot be written keeps the file that was there, and says so.
void SettingsFileActionsTest::aSaveThatFailsSaysWhy() {
  choosePort(0);
  // The folder "missing" does not exist, so the file cannot be created whatever rights the test
  // runs with.
  const std::string path = folder->path() + "/missing/line.json";
  save(QString::fromStdString(path));
  QCOMPARE(messages.size(), 1);
  // The middle of the message is the system's own reason, so only the words around it are
  // compared.
  QVERIFY2(messages[0].startsWith("设置未保存到 line.json：\n无法写入设置文件："), qPrintable(messages[0]));
  QVERIFY(messages[0].endsWith("。\n原来的文件保持不变。"));
  messages.clear();
  // Now the read before the save fails. The box gives the driver's code, and since nothing was
  // read, no file may appear.
  camera->getAllResult = 0;
  camera->lastError = 7;
  save(QString::fromStdString(*folder / "line.json"));
  QCOMPARE(messages, QStringList({"设置未保存到 line.json：\n无法读取摄像机的设置（驱动程序错误代码 7）。"}));
  QVERIFY(!QFileInfo::exists(QString::fromStdString(*folder / "line.json")));
}

// The platform's own dialog: titled from the table, settings files first,
// .json added to a name typed without it, and a file that is there replaced
// only after the user says so.
void SettingsFileActionsTest::fileDialogOffersJsonAndAsksBeforeReplacing() {
  rebuildIn(Language::Chinese, false);
  choosePort(0);
  const QString dir = QString::fromStdString(folder->path());
  QString title;
  QStringList filters;
  bool replaceAsked = false;
  // Types "line" into the dialog; the second time, a box asks whether to
  // replace the file: no, and the dialog is cancelled.
  const auto drive = [&](bool replacing) {
    // The dialog runs its own event loop inside trigger(), so a timer started beforehand has to do
    // the typing and clicking.
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    bool typed = false;
    connect(&poll, &QTimer::timeout, this, [&] {
      // After about 5 seconds (500 ticks of 10 ms) it gives up and closes whatever modal window is
      // open, so trigger() returns and the test fails instead of hanging. The window under test
      // itself is spared.
      if (++ticks > 500) {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dlg.get()) modal->close();
        poll.stop();
        return;
      }
      // Checked ahead of the file dialog, because the box on top is the active modal window while
      // it asks. The click is posted so that it runs outside this slot.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && replacing) {
        replaceAsked = true;
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::No)->click(); });
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (typed) {
        // Once the box has been answered with no, the file dialog is active again and is
        // cancelled. Until then the ticks just wait.
        if (replaceAsked) {
          poll.stop();
          QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
        return;
      }
      typed = true;
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      // Puts the bare name typed below into the test's own folder.
      dialog->setDirectory(dir);
      // This is the object name inside Qt's own file dialog; a native one has no such child.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      name->setText("line");
      // Without a replace question nothing more needs steering after the accept; otherwise the
      // timer goes on, to meet the box.
      if (!replacing) poll.stop();
      // Its Save button, as QDialog's accept.
      QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
    });
    poll.start();
    dlg->settingsFileActions().saveAction()->trigger();
    QTRY_VERIFY(!poll.isActive());
  };
  drive(false);
  QCOMPARE(title, QString("保存设置到文件"));
  QCOMPARE(filters, QStringList({"设置文件 (*.json)", "所有文件 (*)"}));
  const std::string saved = *folder / "line.json";
  QCOMPARE(QByteArray::fromStdString(ReadWholeFile(saved)), SettingsText("continuous", 30, 1000, 100));

  // Content that no save would write, so any replacement would show.
  WriteWholeFile(saved, "kept");
  drive(true);
  QVERIFY(replaceAsked);
  QCOMPARE(ReadWholeFile(saved), std::string("kept"));
  QVERIFY(messages.isEmpty());
}

// The file's words reach the box as text, never as markup.
void SettingsFileActionsTest::theBoxShowsTheFilesWordsAsPlainText() {
  // rebuildIn() always installs a message recorder, so this test builds a window of its own to get
  // the real box.
  CameraExampleDlg panel(*driver);  // the platform's own box
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  QComboBox* ports = panel.findChild<QComboBox*>(QString::number(IDC_PORT));
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Down);
  QVERIFY(panel.control().connected());
  const std::string path = *folder / "markup.json";
  QByteArray text = SettingsText("edge", 40, 2000, 300);
  text.replace("\"gain\": 300", "\"gain\": 300, \"<b>bold</b>\": 1");
  WriteWholeFile(path, text.toStdString());
  QString shown;
  // Starts at the opposite of the expected value, so the last check cannot pass unless the box was
  // seen.
  Qt::TextFormat format = Qt::RichText;
  const auto watch = WhenShown<QMessageBox>(&QApplication::activeModalWidget, [&](QMessageBox* box) {
    shown = box->text();
    format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  panel.settingsFileActions().setFileChooser(
      [&](SettingsFileActions::FileChoice) { return QString::fromStdString(path); });
  panel.settingsFileActions().loadAction()->trigger();
  QTRY_VERIFY(!watch->isActive());
  QVERIFY2(shown.contains("“<b>bold</b>”"), qPrintable(shown));
  // text() gives back the string as it was set, tags and all, in either format; only this shows
  // that the tags are not interpreted.
  QCOMPARE(format, Qt::PlainText);
}

// Supplies main() with a QApplication, as QtWidgets is in use. The class with Q_OBJECT lives in
// this .cpp, so its moc output has to be included here, after the class.
QTEST_MAIN(SettingsFileActionsTest)
#include "settings_file_actions_test.moc"
