// The window's share of an action: a click on the gain's "修改" button until
// the window is repainted, on Qt's offscreen platform against the scripted
// camera library, beside the repaint alone. The value is typed before each
// click, outside the timed span. Prints CSV:
//   action,click_to_painted_median_us,click_to_painted_p90_us,repaint_median_us,repaint_p90_us
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "bench/percentiles.h"
#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/qt/zel camera exampledlg.h"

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
  using zelcam::bench::TimeUs;
  const auto full = TimeUs(
      kRuns,
      [&](int run) {
        gain->setText(QString::number(100 + run % 2));
        dlg.repaint();
        log.clear();
      },
      [&](int) {
        QTest::mouseClick(apply, Qt::LeftButton);
        dlg.repaint();
      });
  const auto repaint = TimeUs(kRuns, [](int) {}, [&](int) { dlg.repaint(); });
  std::printf("action,click_to_painted_median_us,click_to_painted_p90_us,repaint_median_us,repaint_p90_us\n");
  std::printf("OnApplyGain,%.1f,%.1f,%.1f,%.1f\n", full.median, full.p90, repaint.median, repaint.p90);
  return 0;
}
