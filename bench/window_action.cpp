// The window's share of an action: a click on the gain's "修改" button until
// the window is repainted, on Qt's offscreen platform against the scripted
// camera library, beside the repaint alone. Prints CSV:
//   action,click_to_painted_median_us,repaint_median_us
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/median_time.h"
#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/qt/zel camera exampledlg.h"

namespace {

using zelcam::bench::MedianUs;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zelcam::testing::EventLog log;
  zelcam::testing::ScriptedCamera camera(log);
  zelcam::testing::LoaderLog loaderLog;
  zelcam::CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");
  CameraExampleDlg dlg(driver);
  dlg.setMessagePresenter([](const QString&) {});
  dlg.show();
  if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
  auto* ports = dlg.findChild<QComboBox*>(QString::number(IDC_PORT));
  ports->setFocus();
  QTest::keyClick(ports, Qt::Key_Down);  // COM1
  auto* gain = dlg.findChild<QLineEdit*>(QString::number(IDC_GAIN));
  auto* apply = dlg.findChild<QPushButton*>(QString::number(IDC_APPLY_GAIN));

  constexpr int kRuns = 201;
  const double full = MedianUs(kRuns, [&](int run) {
    gain->setText(QString::number(100 + run % 2));
    log.clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    dlg.repaint();
  });
  const double repaint = MedianUs(kRuns, [&](int) { dlg.repaint(); });
  std::printf("action,click_to_painted_median_us,repaint_median_us\n");
  std::printf("OnApplyGain,%.1f,%.1f\n", full, repaint);
  return 0;
}
