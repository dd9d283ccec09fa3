// Renders the control window to PNG files, with no display needed:
//   QT_QPA_PLATFORM=offscreen build/tests/render-window DIR
// writes DIR/window-start.png, DIR/window-connected.png and the About box,
// DIR/window-about.png. The camera is a
// scripted one that answers like the emulator's ZC-L2048 as it leaves the
// factory.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/qt/zel camera exampledlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-window OUTPUT-FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  zelcam::testing::EventLog log;
  zelcam::testing::ScriptedCamera camera(log);
  camera.AnswerLikeAFactoryZcL2048();
  zelcam::testing::LoaderLog loaderLog;
  zelcam::CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");

  CameraExampleDlg dlg(driver);
  dlg.show();
  if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
  bool saved = dlg.grab().save(folder.filePath("window-start.png"));

  auto* ports = dlg.findChild<QComboBox*>(QString::number(IDC_PORT));
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Down);  // COM1, as a user chooses it
  saved = dlg.grab().save(folder.filePath("window-connected.png")) && saved;
  AboutDlg about(&dlg);
  about.show();
  if (!QTest::qWaitForWindowExposed(&about)) return 1;
  saved = about.grab().save(folder.filePath("window-about.png")) && saved;
  for (const char* name : {"window-start.png", "window-connected.png", "window-about.png"})
    std::printf("%s\n", qPrintable(folder.filePath(name)));
  return saved ? 0 : 1;
}
