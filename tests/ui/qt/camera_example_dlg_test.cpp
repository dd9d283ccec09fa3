// The control window on the offscreen platform, against a scripted camera.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "res/dialog_template.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "support/qt_widget_watch.h"
#include "support/scripted_camera.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/zel camera exampledlg.h"

using zelcam::res::Language;
Q_DECLARE_METATYPE(zelcam::res::Language)

using zelcam::CameraDriver;
using zelcam::testing::EventLog;
using zelcam::testing::LoaderLog;
using zelcam::testing::MakeRecord;
using zelcam::testing::ScriptedCamera;
using zelcam::testing::WhenShown;

class CameraExampleDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startState();
  void templateLayout();
  void wholeSession();
  void choosingTheSamePortAgainReconnects();
  void programSelectionsFireNothing();
  void typedFrameRateFiresNothing_data();
  void typedFrameRateFiresNothing();
  void radioClickFiresWhenAlreadyMarked();
  void badEntryText_data();
  void badEntryText();
  void aboutBoxFromTheMenu();
  void escapeEndsWithTheCameraStillOpen();
  void closeBoxEndsLikeEscape();
  void enterOnAFocusedButtonClicksIt();
  void enterReadsTheFieldsAndEnds();
  void enterWithABadEntryStaysOpen();
  void minimizedIconFollowsTheConnection();
  void f1AsksForHelp();
  void screenReaderNamesAndRoles();
  void statusNamesFollowTheConnection();
  void boxUnderTheBusyCursorShowsTheArrow();
  void realBoxShowsTheArrowOverABusyPanel();
  void radiosChooseWithTheArrowKeys();
  void englishWindow();
  void englishMessages();
  void everyTextFits_data();
  void everyTextFits();
  void tipsStayInsideTheWindow_data();
  void tipsStayInsideTheWindow();
  void droppedListsAreNamed_data();
  void droppedListsAreNamed();
  void pressActionDropsTheList_data();
  void pressActionDropsTheList();

 private:
  // The window again, built in language.
  void rebuildIn(Language language) {
    dlg.reset();
    zelcam::res::SetCurrentLanguage(language);
    dlg = std::make_unique<CameraExampleDlg>(*driver);
    dlg->setMessagePresenter([this](const QString& text) {
      messages << text;
      const QCursor* cursor = QApplication::overrideCursor();
      cursorsDuringMessages << (cursor != nullptr ? int(cursor->shape()) : -1);
    });
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  }
  template <typename Widget>
  Widget* control(int id) const {
    auto* widget = dlg->findChild<Widget*>(QString::number(id));
    if (widget == nullptr) qFatal("no control %d", id);
    return widget;
  }
  bool iconShows(int iconId) const {
    return control<QLabel>(IDC_STATUS_ICON)->pixmap().toImage() ==
           zelcam::ui::ResourcePixmap(iconId).toImage();
  }
  bool logged(const std::string& event) const {
    return std::find(log.begin(), log.end(), event) != log.end();
  }
  void choosePort(int index) {
    QComboBox* ports = control<QComboBox>(IDC_PORT);
    ports->setFocus();
    // What a user does: the list's arrow keys make a choice.
    for (int i = ports->currentIndex(); i < index; ++i) QTest::keyClick(ports, Qt::Key_Down);
  }
  void type(int id, const QString& text) {
    QLineEdit* field = control<QLineEdit>(id);
    field->clear();
    QTest::keyClicks(field, text);
  }
  void click(int id) { QTest::mouseClick(control<QAbstractButton>(id), Qt::LeftButton); }

  QAccessibleInterface* accessible(int id) const {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control<QWidget>(id));
    if (face == nullptr) qFatal("no accessible interface for %d", id);
    return face;
  }
  QString accessibleName(int id) const { return accessible(id)->text(QAccessible::Name); }

  EventLog log;
  std::unique_ptr<ScriptedCamera> camera;
  LoaderLog loaderLog;
  std::unique_ptr<CameraDriver> driver;
  std::unique_ptr<CameraExampleDlg> dlg;
  QStringList messages;
  // The override cursor's shape while each message was up; -1 for none.
  QList<int> cursorsDuringMessages;
};

void CameraExampleDlgTest::init() {
  log.clear();
  messages.clear();
  cursorsDuringMessages.clear();
  camera = std::make_unique<ScriptedCamera>(log);
  driver = std::make_unique<CameraDriver>(camera->MakeLoader(loaderLog), "scripted");
  // The texts of record, whatever the locale the tests run in.
  rebuildIn(Language::Chinese);
}

void CameraExampleDlgTest::cleanup() {
  dlg.reset();
  driver.reset();
  camera.reset();
  zelcam::res::SetCurrentLanguage(Language::Chinese);
}

void CameraExampleDlgTest::startState() {
  QCOMPARE(control<QComboBox>(IDC_PORT)->currentIndex(), -1);
  QCOMPARE(control<QComboBox>(IDC_FRAME_RATE)->currentIndex(), -1);
  QVERIFY(!control<QRadioButton>(IDC_MODE_CONTINUOUS)->isChecked());
  QVERIFY(!control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QCOMPARE(control<QLineEdit>(IDC_GAIN)->text(), QString("0"));
  QCOMPARE(control<QLineEdit>(IDC_EXPOSURE)->text(), QString("0"));
  QCOMPARE(control<QLabel>(IDC_STATUS_TEXT)->text(), QString());
  QVERIFY(iconShows(IDI_NOT_CONNECTED));
  QVERIFY(control<QComboBox>(IDC_PORT)->hasFocus());
  QVERIFY(log.empty());
  QVERIFY(dlg->control().paramBlock() != nullptr);
  // The limits, told without asking the driver.
  QVERIFY(control<QLineEdit>(IDC_GAIN)->toolTip().contains("0 到 1023"));
  QVERIFY(control<QLineEdit>(IDC_EXPOSURE)->toolTip().contains("整行"));
}

void CameraExampleDlgTest::templateLayout() {
  QCOMPARE(dlg->windowTitle(), QString("Zel Camera Example"));
  const Qt::WindowFlags flags = dlg->windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QCOMPARE(dlg->minimumSize(), dlg->maximumSize());

  QComboBox* ports = control<QComboBox>(IDC_PORT);
  QComboBox* rates = control<QComboBox>(IDC_FRAME_RATE);
  QStringList portItems, rateItems;
  for (int i = 0; i < ports->count(); ++i) portItems << ports->itemText(i);
  for (int i = 0; i < rates->count(); ++i) rateItems << rates->itemText(i);
  QCOMPARE(portItems, QStringList({"COM1", "COM2", "COM3", "COM4"}));
  QCOMPARE(rateItems, QStringList({"20", "25", "30", "40", "50", "60", "65", "70"}));
  QVERIFY(!ports->isEditable());
  QVERIFY(rates->isEditable());
  QCOMPARE(rates->insertPolicy(), QComboBox::NoInsert);

  // Tab stops in template order.
  const int order[] = {IDC_PORT,  IDC_EXPOSURE,     IDC_APPLY_EXPOSURE, IDC_FRAME_RATE, IDC_GAIN,
                       IDC_APPLY_GAIN, IDC_CLOSE_CAMERA, IDC_STORE,       IDC_FACTORY};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget* from = control<QWidget>(order[i]);
    QWidget* next = from->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || next->focusPolicy() == Qt::ClickFocus ||
           next->parentWidget() != dlg.get())
      next = next->nextInFocusChain();
    QCOMPARE(next->objectName(), QString::number(order[i + 1]));
  }

  // Every control with an id sits where its template puts it, in the
  // dialog units of the window's font (lists: their closed height; icons:
  // their icon's size).
  const zelcam::ui::DialogUnits units(dlg->font(), dlg.get());
  const zelcam::res::DialogTemplate* layout = zelcam::res::FindDialogTemplate(IDD_CONTROL_WINDOW);
  QVERIFY(layout != nullptr);
  QCOMPARE(dlg->size(), QSize(units.ToPixelsX(layout->width), units.ToPixelsY(layout->height)));
  for (std::size_t i = 0; i < layout->controlCount; ++i) {
    const zelcam::res::ControlTemplate& c = layout->controls[i];
    if (c.id == zelcam::res::kNoId) continue;
    const QRect want = units.ToPixels(c.x, c.y, c.width, c.height);
    const QRect got = control<QWidget>(c.id)->geometry();
    QCOMPARE(got.topLeft(), want.topLeft());
    if (c.kind != zelcam::res::ControlKind::Icon) QCOMPARE(got.width(), want.width());
    if (c.kind != zelcam::res::ControlKind::Icon && c.kind != zelcam::res::ControlKind::DropDownList &&
        c.kind != zelcam::res::ControlKind::DropDownCombo)
      QCOMPARE(got.height(), want.height());
  }

  // Proportions follow the dialog units: the store button (54 x 16) is as
  // wide as the close button (54 x 14) and 16/14 as tall.
  const QRect close = control<QWidget>(IDC_CLOSE_CAMERA)->geometry();
  const QRect store = control<QWidget>(IDC_STORE)->geometry();
  QCOMPARE(store.width(), close.width());
  QVERIFY(store.height() > close.height());
  QVERIFY(dlg->width() > dlg->height());
}

void CameraExampleDlgTest::wholeSession() {
  choosePort(1);  // COM1, then COM2
  QVERIFY(logged("Open(COM1,typeCode=-1)"));
  QVERIFY(logged("Open(COM2,typeCode=-1)"));
  QCOMPARE(control<QLabel>(IDC_STATUS_TEXT)->text(), QString("ZC-1000"));
  QCOMPARE(control<QLineEdit>(IDC_GAIN)->text(), QString("100"));
  QCOMPARE(control<QLineEdit>(IDC_EXPOSURE)->text(), QString("1000"));
  QVERIFY(control<QRadioButton>(IDC_MODE_CONTINUOUS)->isChecked());
  QCOMPARE(control<QComboBox>(IDC_FRAME_RATE)->currentText(), QString("30"));
  QVERIFY(iconShows(IDI_CONNECTED));
  QCOMPARE(QApplication::overrideCursor(), nullptr);

  click(IDC_MODE_EDGE_TRIGGER);
  QVERIFY(logged("Set(2,2,0)"));

  type(IDC_EXPOSURE, "2000");
  click(IDC_APPLY_EXPOSURE);
  QVERIFY(logged("Set(9,500,0)"));

  QComboBox* rates = control<QComboBox>(IDC_FRAME_RATE);
  rates->setFocus();
  QTest::keyClick(rates, Qt::Key_Down);
  QVERIFY(logged("Set(14,3,0)"));

  type(IDC_GAIN, "300");
  click(IDC_APPLY_GAIN);
  QVERIFY(logged("Set(1,300,0)"));

  camera->factory = MakeRecord(7, 2, 600, 5);
  click(IDC_FACTORY);
  QCOMPARE(control<QLineEdit>(IDC_GAIN)->text(), QString("7"));
  QCOMPARE(control<QLineEdit>(IDC_EXPOSURE)->text(), QString("2400"));
  QVERIFY(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QCOMPARE(rates->currentText(), QString("60"));

  click(IDC_STORE);
  QVERIFY(logged("Memorize"));

  click(IDC_CLOSE_CAMERA);
  QVERIFY(logged("Close"));
  QVERIFY(iconShows(IDI_NOT_CONNECTED));
  QCOMPARE(control<QLabel>(IDC_STATUS_TEXT)->text(), QString("未打开或无设备连接"));
  QVERIFY(!control<QRadioButton>(IDC_MODE_CONTINUOUS)->isChecked());
  QVERIFY(!control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QCOMPARE(rates->currentIndex(), -1);
  // The port list keeps its choice.
  QCOMPARE(control<QComboBox>(IDC_PORT)->currentText(), QString("COM2"));
  QVERIFY(messages.isEmpty());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void CameraExampleDlgTest::choosingTheSamePortAgainReconnects() {
  choosePort(0);
  log.clear();
  // The same item chosen again from the open list.
  QComboBox* ports = control<QComboBox>(IDC_PORT);
  ports->showPopup();
  QTRY_VERIFY(ports->view()->isVisible());
  QTest::keyClick(ports->view(), Qt::Key_Return);
  QVERIFY(logged("Close"));
  QVERIFY(logged("Open(COM1,typeCode=-1)"));
  QVERIFY(std::find(log.begin(), log.end(), "Close") <
          std::find(log.begin(), log.end(), "Open(COM1,typeCode=-1)"));
  QVERIFY(iconShows(IDI_CONNECTED));
}

void CameraExampleDlgTest::programSelectionsFireNothing() {
  choosePort(0);
  // The read selected a frame rate; that selection sent nothing.
  QCOMPARE(std::count_if(log.begin(), log.end(),
                         [](const std::string& e) { return e.rfind("Set(", 0) == 0; }),
           0);
  QCOMPARE(std::count(log.begin(), log.end(), std::string("Open(COM1,typeCode=-1)")), 1);
}

void CameraExampleDlgTest::typedFrameRateFiresNothing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("finish");  // a key, or 0 for a click on the store button
  QTest::newRow("item then Tab") << "60" << int(Qt::Key_Tab);
  QTest::newRow("item then Enter") << "60" << int(Qt::Key_Return);
  QTest::newRow("item then a button") << "25" << 0;
  QTest::newRow("no item then Tab") << "45" << int(Qt::Key_Tab);
}

void CameraExampleDlgTest::typedFrameRateFiresNothing() {
  QFETCH(QString, text);
  QFETCH(int, finish);
  choosePort(0);
  QComboBox* rates = control<QComboBox>(IDC_FRAME_RATE);
  QCOMPARE(rates->currentText(), QString("30"));
  log.clear();
  rates->setFocus();
  rates->lineEdit()->selectAll();
  QTest::keyClicks(rates->lineEdit(), text);
  if (finish != 0) {
    QTest::keyClick(rates->lineEdit(), Qt::Key(finish));
  } else {
    click(IDC_STORE);
    QVERIFY(logged("Memorize"));
  }
  // Typing is no choice from the list: nothing is sent, nothing selected.
  QVERIFY(std::none_of(log.begin(), log.end(),
                       [](const std::string& e) { return e.rfind("Set(14,", 0) == 0; }));
  QVERIFY(!logged("Range"));
  QCOMPARE(rates->currentIndex(), 2);
  QCOMPARE(rates->count(), 8);
}

void CameraExampleDlgTest::radioClickFiresWhenAlreadyMarked() {
  choosePort(0);
  QVERIFY(control<QRadioButton>(IDC_MODE_CONTINUOUS)->isChecked());
  log.clear();
  click(IDC_MODE_CONTINUOUS);
  QVERIFY(logged("Set(2,1,0)"));
}

void CameraExampleDlgTest::badEntryText_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("spaces") << "   ";
  QTest::newRow("letters") << "abc";
  QTest::newRow("digits with junk") << "12x";
  QTest::newRow("fraction") << "1.5";
  QTest::newRow("beyond 32 bits") << "99999999999";
  QTest::newRow("hexadecimal") << "0x10";
}

void CameraExampleDlgTest::badEntryText() {
  QFETCH(QString, text);
  choosePort(0);
  type(IDC_EXPOSURE, "777");
  type(IDC_GAIN, text);
  log.clear();
  click(IDC_APPLY_GAIN);
  QCOMPARE(messages, QStringList({"请输入一个整数。"}));
  // The prompt waits for the user: the arrow over the busy action.
  QCOMPARE(cursorsDuringMessages, QList<int>({int(Qt::ArrowCursor)}));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QVERIFY(control<QLineEdit>(IDC_GAIN)->hasFocus());
  QCOMPARE(dlg->display().gain, 100);              // the previous value
  QCOMPARE(dlg->display().exposureUs, 1000);       // the copy stopped at the gain
  QVERIFY(logged("Set(1,100,0)"));                 // and the action went on
}

void CameraExampleDlgTest::aboutBoxFromTheMenu() {
  // A real right-click on the dialog's background: the menu that comes up
  // must carry the About item, and choosing it opens the About box.
  const QString aboutText = "关于 Zel Camera Example(&A)...";
  QString caption, version;
  bool chosen = false, closed = false;
  QTimer poll;
  poll.setInterval(10);
  int ticks = 0;
  connect(&poll, &QTimer::timeout, this, [&] {
    if (++ticks > 300) {  // give up: close whatever is open so the test ends
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dlg.get())
        modal->close();
      poll.stop();
      return;
    }
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !chosen) {
      for (QAction* action : menu->actions()) {
        if (action->text() != aboutText) continue;
        chosen = true;
        menu->setActiveAction(action);
        // Outside this timer's slot: the About box runs its own loop, in
        // which this timer must fire again.
        QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
        return;
      }
      menu->close();
      poll.stop();
      return;
    }
    if (auto* about = qobject_cast<AboutDlg*>(QApplication::activeModalWidget())) {
      caption = about->windowTitle();
      for (QLabel* label : about->findChildren<QLabel*>())
        if (label->text().startsWith("Zel Camera Example")) version = label->text();
      if (QPushButton* ok = about->findChild<QPushButton*>("1")) {
        QTest::mouseClick(ok, Qt::LeftButton);
        closed = true;
      }
      poll.stop();
    }
  });
  poll.start();
  const QPoint inside(4, 4);  // the dialog itself, outside every control
  QVERIFY(dlg->childAt(inside) == nullptr);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, dlg->mapToGlobal(inside));
  QApplication::sendEvent(dlg.get(), &event);
  QTRY_VERIFY(!poll.isActive());
  QVERIFY(chosen);
  QVERIFY(closed);
  QCOMPARE(caption, QString("关于 Zel Camera Example"));
  QCOMPARE(version, QString("Zel Camera Example 1.0 版"));
  QVERIFY(dlg->isVisible());
}

void CameraExampleDlgTest::escapeEndsWithTheCameraStillOpen() {
  choosePort(0);
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  QVERIFY(!dlg->isVisible());
  QCOMPARE(dlg->result(), int(QDialog::Rejected));
  QCOMPARE(dlg->control().paramBlock(), nullptr);
  QVERIFY(dlg->control().cameraHandle() != nullptr);
  QVERIFY(!logged("Close"));
}

void CameraExampleDlgTest::closeBoxEndsLikeEscape() {
  choosePort(0);
  QVERIFY(dlg->close());
  QCOMPARE(dlg->result(), int(QDialog::Rejected));
  QCOMPARE(dlg->control().paramBlock(), nullptr);
  QVERIFY(dlg->control().cameraHandle() != nullptr);
}

void CameraExampleDlgTest::enterOnAFocusedButtonClicksIt() {
  choosePort(0);
  log.clear();
  QPushButton* store = control<QPushButton>(IDC_STORE);
  store->setFocus();
  QTest::keyClick(store, Qt::Key_Return);
  QVERIFY(logged("Memorize"));
  QVERIFY(dlg->isVisible());
}

void CameraExampleDlgTest::enterReadsTheFieldsAndEnds() {
  type(IDC_GAIN, "55");
  QTest::keyClick(control<QLineEdit>(IDC_GAIN), Qt::Key_Return);
  QVERIFY(!dlg->isVisible());
  QCOMPARE(dlg->result(), int(QDialog::Accepted));
  QCOMPARE(dlg->display().gain, 55);
  // The accept path does not end the control.
  QVERIFY(dlg->control().paramBlock() != nullptr);
}

void CameraExampleDlgTest::enterWithABadEntryStaysOpen() {
  type(IDC_EXPOSURE, "fast");
  QTest::keyClick(control<QLineEdit>(IDC_EXPOSURE), Qt::Key_Return);
  QVERIFY(dlg->isVisible());
  QCOMPARE(messages.size(), 1);
  QVERIFY(control<QLineEdit>(IDC_EXPOSURE)->hasFocus());
}

void CameraExampleDlgTest::minimizedIconFollowsTheConnection() {
  choosePort(0);
  camera->setResults[zelcam::PARAM_FACTORY] = 0;
  click(IDC_FACTORY);  // refused: no longer connected, the icon not yet told
  QCOMPARE(dlg->control().connected(), 0);
  QVERIFY(iconShows(IDI_CONNECTED));
  dlg->setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY(iconShows(IDI_NOT_CONNECTED));
}

// F1 asks the application for help, which has no help file to show: the
// window, its fields and the camera are left as they were, a typed value
// that was not applied included.
void CameraExampleDlgTest::f1AsksForHelp() {
  choosePort(0);
  type(IDC_EXPOSURE, "7777");
  control<QLineEdit>(IDC_EXPOSURE)->setFocus();
  log.clear();
  const zelcam::DisplayValues before = dlg->display();
  QSignalSpy help(dlg.get(), &CameraExampleDlg::helpRequested);
  QTest::keyClick(control<QLineEdit>(IDC_EXPOSURE), Qt::Key_F1);
  QCOMPARE(help.count(), 1);
  QVERIFY(dlg->isVisible());
  QVERIFY(messages.isEmpty());
  QVERIFY(log.empty());
  QVERIFY(control<QLineEdit>(IDC_EXPOSURE)->hasFocus());
  QCOMPARE(control<QLineEdit>(IDC_EXPOSURE)->text(), QString("7777"));
  QCOMPARE(dlg->display().exposureUs, before.exposureUs);
  QCOMPARE(dlg->display().gain, before.gain);
  QVERIFY(iconShows(IDI_CONNECTED));
}

// Read through Qt's accessibility interfaces, as the screen reader's bridge
// reads them: each control's role, name and description.
void CameraExampleDlgTest::screenReaderNamesAndRoles() {
  const QString gainTip = "增益：0 到 1023 之间的整数。按“修改”发送到摄像机。";
  const QString exposureTip =
      "曝光时间（微秒）：摄像机把它保持在当前工作模式和帧频允许的范围内，并取整到整行。按“修改”发送到摄像机。";
  const struct {
    int id;
    QAccessible::Role role;
    QString name;
    QString description;
  } cases[] = {
      {IDC_PORT, QAccessible::ComboBox, "选择连接端口", ""},
      {IDC_EXPOSURE, QAccessible::EditableText, "曝光时间（微秒）", exposureTip},
      {IDC_APPLY_EXPOSURE, QAccessible::Button, "修改曝光时间", ""},
      {IDC_FRAME_RATE, QAccessible::ComboBox, "帧频", ""},
      {IDC_MODE_CONTINUOUS, QAccessible::RadioButton, "工作模式：连续", ""},
      {IDC_MODE_EDGE_TRIGGER, QAccessible::RadioButton, "工作模式：沿触发", ""},
      {IDC_GAIN, QAccessible::EditableText, "增益", gainTip},
      {IDC_APPLY_GAIN, QAccessible::Button, "修改增益", ""},
      {IDC_STATUS_ICON, QAccessible::Graphic, "未连接", ""},
      {IDC_CLOSE_CAMERA, QAccessible::Button, "关闭摄像机", ""},
      {IDC_STORE, QAccessible::Button, "存储到记忆体", ""},
      {IDC_FACTORY, QAccessible::Button, "恢复出厂设置", ""},
      {IDC_STATUS_TEXT, QAccessible::StaticText, "摄像机状态", ""},
  };
  for (const auto& c : cases) {
    QAccessibleInterface* face = accessible(c.id);
    QCOMPARE(face->role(), c.role);
    QCOMPARE(face->text(QAccessible::Name), c.name);
    QCOMPARE(face->text(QAccessible::Description), c.description);
  }
  // Nothing visible changes: the buttons still read "修改", the tips say
  // what the descriptions say (in lines).
  QCOMPARE(control<QPushButton>(IDC_APPLY_EXPOSURE)->text(), QString("修改"));
  QCOMPARE(control<QPushButton>(IDC_APPLY_GAIN)->text(), QString("修改"));
  QCOMPARE(control<QLineEdit>(IDC_GAIN)->toolTip().remove('\n'), gainTip);
  QCOMPARE(control<QLineEdit>(IDC_EXPOSURE)->toolTip().remove('\n'), exposureTip);
  // The frame-rate box's edit field, where its focus is, has its name too.
  QAccessibleInterface* rates = accessible(IDC_FRAME_RATE);
  QCOMPARE(rates->childCount(), 2);
  QCOMPARE(rates->child(1)->role(), QAccessible::EditableText);
  QCOMPARE(rates->child(1)->text(QAccessible::Name), QString("帧频"));
  QCOMPARE(rates->child(0)->role(), QAccessible::List);

  // With a port and a rate chosen, the lists keep their names; the choice
  // is their value.
  choosePort(0);
  QCOMPARE(accessibleName(IDC_PORT), QString("选择连接端口"));
  QCOMPARE(accessible(IDC_PORT)->text(QAccessible::Value), QString("COM1"));
  QCOMPARE(accessibleName(IDC_FRAME_RATE), QString("帧频"));
  QCOMPARE(rates->text(QAccessible::Value), QString("30"));
  QVERIFY(accessible(IDC_FRAME_RATE)->state().editable);
  QVERIFY(!accessible(IDC_PORT)->state().editable);

  // The group boxes, siblings of the fields, keep their titles.
  for (QGroupBox* box : dlg->findChildren<QGroupBox*>()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(face->role(), QAccessible::Grouping);
    QCOMPARE(face->text(QAccessible::Name), box->title());
  }
}

void CameraExampleDlgTest::statusNamesFollowTheConnection() {
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("未连接"));
  choosePort(0);
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("已连接"));
  QCOMPARE(accessibleName(IDC_STATUS_TEXT), QString("摄像机状态：ZC-1000"));
  click(IDC_CLOSE_CAMERA);
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("未连接"));
  QCOMPARE(accessibleName(IDC_STATUS_TEXT), QString("摄像机状态：未打开或无设备连接"));
  // Also when the icon is told on minimizing.
  choosePort(1);
  camera->setResults[zelcam::PARAM_FACTORY] = 0;
  click(IDC_FACTORY);
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("已连接"));
  dlg->setWindowState(Qt::WindowMinimized);
  QTRY_COMPARE(accessibleName(IDC_STATUS_ICON), QString("未连接"));
}

// A box waits for the user, not for the camera: the arrow while it is up,
// the wait cursor again after it until the action ends.
void CameraExampleDlgTest::boxUnderTheBusyCursorShowsTheArrow() {
  choosePort(0);
  camera->setResults[zelcam::PARAM_GAIN] = 0;
  type(IDC_GAIN, "200");
  click(IDC_APPLY_GAIN);
  QCOMPARE(messages.size(), 1);
  QVERIFY(messages[0].contains("设置增益失败"));
  QCOMPARE(cursorsDuringMessages, QList<int>({int(Qt::ArrowCursor)}));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void CameraExampleDlgTest::realBoxShowsTheArrowOverABusyPanel() {
  CameraExampleDlg panel(*driver);  // the platform's own box
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  int shapeDuring = -2;
  QString text;
  const auto watch = WhenShown<QMessageBox>(&QApplication::activeModalWidget, [&](QMessageBox* box) {
    const QCursor* cursor = QApplication::overrideCursor();
    shapeDuring = cursor != nullptr ? int(cursor->shape()) : -1;
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  panel.ShowBusyCursor();
  panel.ShowMessage("设置增益失败");
  QVERIFY(QApplication::overrideCursor() != nullptr);
  const int shapeAfter = QApplication::overrideCursor()->shape();
  panel.ShowNormalCursor();
  QCOMPARE(text, QString("设置增益失败"));
  QCOMPARE(shapeDuring, int(Qt::ArrowCursor));
  QCOMPARE(shapeAfter, int(Qt::WaitCursor));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// No tab stop reaches the radios; once one has the focus (a click), Left
// and Right move to the other and choose it, which is sent at once.
void CameraExampleDlgTest::radiosChooseWithTheArrowKeys() {
  choosePort(0);
  click(IDC_MODE_CONTINUOUS);
  QVERIFY(control<QRadioButton>(IDC_MODE_CONTINUOUS)->hasFocus());
  log.clear();
  QTest::keyClick(control<QRadioButton>(IDC_MODE_CONTINUOUS), Qt::Key_Right);
  QVERIFY(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->hasFocus());
  QVERIFY(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER)->isChecked());
  QVERIFY(logged("Set(2,2,0)"));
  log.clear();
  QTest::keyClick(control<QRadioButton>(IDC_MODE_EDGE_TRIGGER), Qt::Key_Left);
  QVERIFY(control<QRadioButton>(IDC_MODE_CONTINUOUS)->isChecked());
  QVERIFY(logged("Set(2,1,0)"));
}

namespace {

// A text with its whitespace taken out: the same words whichever lines
// they were broken into.
QString Words(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Whether widget's text is drawn whole: the room the style gives it holds
// the text's width and height. Fails the test otherwise.
void ExpectTextFits(QWidget* widget, const QString& text, const QRect& room) {
  const QFontMetrics metrics = widget->fontMetrics();
  QVERIFY2(room.width() >= metrics.horizontalAdvance(text) && room.height() >= metrics.height(),
           qPrintable(QStringLiteral("\"%1\": %2 x %3 px in %4 x %5")
                          .arg(text)
                          .arg(metrics.horizontalAdvance(text))
                          .arg(metrics.height())
                          .arg(room.width())
                          .arg(room.height())));
}

// Every text of dialog's own controls is drawn whole, and every control lies
// inside the dialog.
void ExpectEveryTextFits(QWidget* dialog) {
  for (QWidget* widget : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QVERIFY2(dialog->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
    QStyle* style = widget->style();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.textAlignment = box->alignment();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
      // The title lies on the frame's top line, inside the box.
      ExpectTextFits(box, box->title(), label);
      QVERIFY2(box->rect().contains(label), qPrintable(box->title()));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The room a button keeps around its text: its margin and frames, as
      // the style sizes a button for a text.
      const int around = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
      ExpectTextFits(button, button->text(),
                     QRect(QPoint(), button->size() - QSize(around, around)));
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      QStyleOptionButton option;
      option.initFrom(radio);
      option.text = radio->text();
      ExpectTextFits(radio, radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      ExpectTextFits(label, label->text(), label->contentsRect());
    }
  }
}

// The tooltip Qt shows, while one is up.
QLabel* ShownTip() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QTipLabel") && window->isVisible()) return qobject_cast<QLabel*>(window);
  return nullptr;
}

}  // namespace

// Under English, every text the window shows is English; the window is the
// same window otherwise.
void CameraExampleDlgTest::englishWindow() {
  rebuildIn(Language::English);
  QCOMPARE(dlg->windowTitle(), QString("Zel Camera Example"));
  QStringList titles;
  for (QGroupBox* box : dlg->findChildren<QGroupBox*>()) titles << box->title();
  QCOMPARE(titles, QStringList({"Settings", "Connection port", "Camera status",
                                "Exposure time (microseconds)", "Frame rate", "Work mode", "Gain"}));
  const struct {
    int id;
    QString text;
  } texts[] = {
      {IDC_APPLY_EXPOSURE, "Apply"},     {IDC_APPLY_GAIN, "Apply"},
      {IDC_MODE_CONTINUOUS, "Free run"}, {IDC_MODE_EDGE_TRIGGER, "Edge trigger"},
      {IDC_CLOSE_CAMERA, "Close camera"}, {IDC_STORE, "Store"},
      {IDC_FACTORY, "Factory reset"},
  };
  for (const auto& t : texts) QCOMPARE(control<QAbstractButton>(t.id)->text(), t.text);
  QCOMPARE(dlg->aboutAction()->text(), QString("&About Zel Camera Example..."));
  QCOMPARE(Words(control<QLineEdit>(IDC_GAIN)->toolTip()),
           Words("Gain: a whole number from 0 to 1023. Press “Apply” to send it to the camera."));
  QCOMPARE(accessible(IDC_GAIN)->text(QAccessible::Description),
           QString("Gain: a whole number from 0 to 1023. Press “Apply” to send it to the camera."));
  QCOMPARE(accessibleName(IDC_PORT), QString("Connection port"));
  QCOMPARE(accessibleName(IDC_APPLY_EXPOSURE), QString("Apply exposure time"));
  QCOMPARE(accessibleName(IDC_MODE_EDGE_TRIGGER), QString("Work mode: Edge trigger"));
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("Not connected"));

  choosePort(0);
  QCOMPARE(accessibleName(IDC_STATUS_ICON), QString("Connected"));
  QCOMPARE(accessibleName(IDC_STATUS_TEXT), QString("Camera status: ZC-1000"));
  click(IDC_CLOSE_CAMERA);
  QCOMPARE(control<QLabel>(IDC_STATUS_TEXT)->text(), QString("Not connected"));
  QCOMPARE(accessibleName(IDC_STATUS_TEXT), QString("Camera status: Not connected"));

  AboutDlg about(dlg.get());
  QCOMPARE(about.windowTitle(), QString("About Zel Camera Example"));
  QStringList labels;
  for (QLabel* label : about.findChildren<QLabel*>())
    if (!label->text().isEmpty()) labels << label->text();
  QCOMPARE(labels, QStringList({"Zel Camera Example 1.0", "Copyright (C) 2026"}));
  QCOMPARE(about.findChild<QPushButton*>("1")->text(), QString("OK"));
}

// The camera control's messages and the window's prompt, and the platform's
// box they come in, speak English too.
void CameraExampleDlgTest::englishMessages() {
  rebuildIn(Language::English);
  choosePort(0);
  type(IDC_GAIN, "abc");
  click(IDC_APPLY_GAIN);
  type(IDC_GAIN, "2000");
  click(IDC_APPLY_GAIN);
  camera->setResults[zelcam::PARAM_GAIN] = 0;
  camera->lastError = -5;
  type(IDC_GAIN, "200");
  click(IDC_APPLY_GAIN);
  QCOMPARE(messages.size(), 3);
  QCOMPARE(messages[0], QString("Please enter a whole number."));
  QCOMPARE(messages[1], QString("The gain must be a whole number from 0 to 1023. The gain was not "
                                "changed; the camera keeps its previous gain."));
  QCOMPARE(messages[2], QString("Setting the gain failed.\n"
                                "The camera driver reported the failure with error code -5 "
                                "(hexadecimal 0xFFFFFFFB).\n"
                                "Check the camera's power and serial cable, then try again; what "
                                "the code means is in the camera driver's documentation."));

  CameraExampleDlg panel(*driver);  // the platform's own box
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  QString button;
  const auto watch = WhenShown<QMessageBox>(&QApplication::activeModalWidget, [&](QMessageBox* box) {
    button = box->button(QMessageBox::Ok)->text();
    box->button(QMessageBox::Ok)->click();
  });
  panel.ShowMessage("Setting the gain failed");
  QCOMPARE(button, QString("OK"));
}

void CameraExampleDlgTest::everyTextFits_data() {
  QTest::addColumn<Language>("language");
  QTest::newRow("Chinese") << Language::Chinese;
  QTest::newRow("English") << Language::English;
}

// Nothing clipped or cut, in either language, in the dialog units of the
// font at this display's resolution (CTest runs this at 96 and 144 dpi).
void CameraExampleDlgTest::everyTextFits() {
  QFETCH(Language, language);
  rebuildIn(language);
  // The status line with the longest text the panel puts there itself.
  choosePort(0);
  click(IDC_CLOSE_CAMERA);
  QVERIFY(!control<QLabel>(IDC_STATUS_TEXT)->text().isEmpty());
  ExpectEveryTextFits(dlg.get());
  if (QTest::currentTestFailed()) return;
  AboutDlg about(dlg.get());
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  ExpectEveryTextFits(&about);
}

void CameraExampleDlgTest::tipsStayInsideTheWindow_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<int>("id");
  for (Language language : zelcam::res::kLanguages) {
    const char* name = language == Language::English ? "English" : "Chinese";
    QTest::addRow("%s exposure", name) << language << IDC_EXPOSURE;
    QTest::addRow("%s gain", name) << language << IDC_GAIN;
  }
}

// The tip a hover shows, as Qt shows it, wherever on the field the mouse
// rests: its window lies across within the panel's, and it still says the
// whole text.
void CameraExampleDlgTest::tipsStayInsideTheWindow() {
  QFETCH(Language, language);
  QFETCH(int, id);
  rebuildIn(language);
  QWidget* field = control<QWidget>(id);
  const QString description = accessible(id)->text(QAccessible::Description);
  QVERIFY(!description.isEmpty());
  const QRect window = dlg->geometry();
  for (const QPoint hover : {QPoint(2, field->height() / 2), QPoint(field->width() - 2, field->height() / 2)}) {
    QHelpEvent event(QEvent::ToolTip, hover, field->mapToGlobal(hover));
    QApplication::sendEvent(field, &event);
    QTRY_VERIFY(ShownTip() != nullptr);
    QLabel* tip = ShownTip();
    QCOMPARE(Words(tip->text()), Words(description));
    const QRect shown = tip->geometry();
    QVERIFY2(shown.left() >= window.left() && shown.right() <= window.right(),
             qPrintable(QStringLiteral("tip at %1 to %2, window %3 to %4, hovered at %5")
                            .arg(shown.left())
                            .arg(shown.right())
                            .arg(window.left())
                            .arg(window.right())
                            .arg(hover.x())));
    QToolTip::hideText();
    QTRY_VERIFY(ShownTip() == nullptr);
  }
}

void CameraExampleDlgTest::droppedListsAreNamed_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("name");
  QTest::newRow("Chinese ports") << Language::Chinese << IDC_PORT << "选择连接端口";
  QTest::newRow("Chinese rates") << Language::Chinese << IDC_FRAME_RATE << "帧频";
  QTest::newRow("English ports") << Language::English << IDC_PORT << "Connection port";
  QTest::newRow("English rates") << Language::English << IDC_FRAME_RATE << "Frame rate";
}

// Dropped, a list is what a screen reader lands on: it has the box's name.
void CameraExampleDlgTest::droppedListsAreNamed() {
  QFETCH(Language, language);
  QFETCH(int, id);
  QFETCH(QString, name);
  rebuildIn(language);
  QComboBox* combo = control<QComboBox>(id);
  combo->showPopup();
  QTRY_VERIFY(combo->view()->isVisible());
  QAccessibleInterface* list = accessible(id)->child(0);
  QVERIFY(list != nullptr);
  QCOMPARE(list->object(), combo->view());
  QCOMPARE(list->role(), QAccessible::List);
  QCOMPARE(list->text(QAccessible::Name), name);
  QCOMPARE(list->parent()->text(QAccessible::Name), name);
  combo->hidePopup();
  QTRY_VERIFY(!combo->view()->isVisible());
}

void CameraExampleDlgTest::pressActionDropsTheList_data() {
  QTest::addColumn<int>("id");
  QTest::newRow("ports") << IDC_PORT;
  QTest::newRow("rates") << IDC_FRAME_RATE;
}

// A screen reader opens a list through the box's actions: "press" and
// "show menu" each drop it and close it again; nothing is chosen.
void CameraExampleDlgTest::pressActionDropsTheList() {
  QFETCH(int, id);
  QComboBox* combo = control<QComboBox>(id);
  QAccessibleActionInterface* actions = accessible(id)->actionInterface();
  QVERIFY(actions != nullptr);
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  for (const QString& action :
       {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}) {
    actions->doAction(action);
    QTRY_VERIFY2(combo->view()->isVisible(), qPrintable(action));
    QVERIFY(accessible(id)->state().expanded);
    actions->doAction(action);
    QTRY_VERIFY2(!combo->view()->isVisible(), qPrintable(action));
    QVERIFY(!accessible(id)->state().expanded);
  }
  actions->doAction(QStringLiteral("Bogus"));
  QTest::qWait(50);
  QVERIFY(!combo->view()->isVisible());
  QCOMPARE(combo->currentIndex(), -1);
  QVERIFY(log.empty());
}

QTEST_MAIN(CameraExampleDlgTest)
#include "camera_example_dlg_test.moc"
