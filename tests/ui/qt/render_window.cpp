// Renders the control window to PNG files, with no display needed:
//   QT_QPA_PLATFORM=offscreen build/tests/render-window DIR [en]
// writes DIR/window-start.png, DIR/window-connected.png, the About box,
// DIR/window-about.png, the window with the exposure field's tip showing,
// DIR/window-tip.png, and with its menu open (the menu key in the port
// list), DIR/window-menu.png; with "en", in English, each name ending in
// "-en". The camera is a scripted one that answers like the emulator's
// ZC-L2048 as it leaves the factory.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <cstring>

#include "res/language.h"
#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/qt/zel camera exampledlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool english = argc == 3 && std::strcmp(argv[2], "en") == 0;
  if (argc != 2 && !english) {
    std::fprintf(stderr, "usage: render-window OUTPUT-FOLDER [en]\n");
    return 2;
  }
  zelcam::res::SetCurrentLanguage(english ? zelcam::res::Language::English
                                          : zelcam::res::Language::Chinese);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const auto file = [&](const char* name) {
    return folder.filePath(QString::fromLatin1(name) + (english ? "-en.png" : ".png"));
  };
  zelcam::testing::EventLog log;
  zelcam::testing::ScriptedCamera camera(log);
  camera.AnswerLikeAFactoryZcL2048();
  zelcam::testing::LoaderLog loaderLog;
  zelcam::CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");

  CameraExampleDlg dlg(driver);
  dlg.show();
  if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
  bool saved = dlg.grab().save(file("window-start"));

  auto* ports = dlg.findChild<QComboBox*>(QString::number(IDC_PORT));
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Down);  // COM1, as a user chooses it
  const QPixmap connected = dlg.grab();
  saved = connected.save(file("window-connected")) && saved;

  // The exposure field's tip, as a hover shows it, drawn over the window
  // where it stands on the screen.
  auto* exposure = dlg.findChild<QLineEdit*>(QString::number(IDC_EXPOSURE));
  const QPoint hover(exposure->width() / 2, exposure->height() / 2);
  QHelpEvent help(QEvent::ToolTip, hover, exposure->mapToGlobal(hover));
  QApplication::sendEvent(exposure, &help);
  QWidget* tip = nullptr;
  for (int i = 0; i < 100 && tip == nullptr; ++i) {
    QTest::qWait(10);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->inherits("QTipLabel") && window->isVisible()) tip = window;
  }
  if (tip == nullptr) return 1;
  const QPoint at = tip->pos() - dlg.geometry().topLeft();
  const QRect both = QRect(QPoint(), dlg.size()).united(QRect(at, tip->size()));
  QPixmap withTip(both.size() * connected.devicePixelRatio());
  withTip.setDevicePixelRatio(connected.devicePixelRatio());
  withTip.fill(Qt::white);
  {
    QPainter painter(&withTip);
    painter.drawPixmap(-both.topLeft(), connected);
    painter.drawPixmap(at - both.topLeft(), tip->grab());
  }
  saved = withTip.save(file("window-tip")) && saved;
  QToolTip::hideText();

  // The window's menu, as the menu key opens it, drawn over the window
  // where it stands on the screen; taken while the menu waits for a choice.
  bool menuShot = false;
  QTimer::singleShot(200, [&] {
    QWidget* menu = QApplication::activePopupWidget();
    if (menu == nullptr) return;
    const QPoint from = menu->pos() - dlg.geometry().topLeft();
    const QRect area = QRect(QPoint(), dlg.size()).united(QRect(from, menu->size()));
    QPixmap withMenu(area.size() * connected.devicePixelRatio());
    withMenu.setDevicePixelRatio(connected.devicePixelRatio());
    withMenu.fill(Qt::white);
    {
      QPainter painter(&withMenu);
      painter.drawPixmap(-area.topLeft(), dlg.grab());
      painter.drawPixmap(from - area.topLeft(), menu->grab());
    }
    menuShot = withMenu.save(file("window-menu"));
    menu->close();
  });
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Menu);
  saved = menuShot && saved;

  AboutDlg about(&dlg);
  about.show();
  if (!QTest::qWaitForWindowExposed(&about)) return 1;
  saved = about.grab().save(file("window-about")) && saved;
  for (const char* name : {"window-start", "window-connected", "window-tip", "window-menu", "window-about"})
    std::printf("%s\n", qPrintable(file(name)));
  return saved ? 0 : 1;
}
