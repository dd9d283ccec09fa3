// The Win32 window's share of an action, under Wine: a click on the gain's
// "修改" button until what it changed is repainted, against the scripted
// camera library, beside a whole repaint of the window for scale. The value
// is typed (and repainted) before each click, outside the timed span. Prints
// CSV:
//   action,click_to_painted_median_us,click_to_painted_p90_us,whole_repaint_median_us,whole_repaint_p90_us
#include <windows.h>

#include <cstdio>

#include "bench/percentiles.h"
#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/win32/zel camera exampledlg.h"

namespace {

using zelcam::bench::TimeUs;

void Pump(HWND window) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// What is invalid in the window and its controls painted now; with whole,
// all of it first made invalid. Then the queue is looked at once more: Wine
// hands a window's new pixels to the X server when its queue is empty.
void Repaint(HWND window, bool whole) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_UPDATENOW | RDW_ALLCHILDREN | (whole ? RDW_INVALIDATE | RDW_ERASE : 0));
  GdiFlush();
  Pump(window);
}

}  // namespace

int main() {
  zelcam::testing::EventLog log;
  zelcam::testing::ScriptedCamera camera(log);
  camera.AnswerLikeAFactoryZcL2048();
  zelcam::testing::LoaderLog loaderLog;
  zelcam::CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");
  CameraExampleDlg dlg(driver);
  dlg.setMessagePresenter([](const std::wstring&) {});
  HWND window = dlg.Create();
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  // COM1, as a user chooses it from the list.
  HWND ports = GetDlgItem(window, IDC_PORT);
  SetFocus(ports);
  SendMessageW(ports, WM_KEYDOWN, VK_DOWN, 1);
  SendMessageW(ports, WM_KEYUP, VK_DOWN, 0xC0000001);
  Pump(window);
  Repaint(window, true);
  HWND gain = GetDlgItem(window, IDC_GAIN);
  HWND apply = GetDlgItem(window, IDC_APPLY_GAIN);
  if (dlg.control().cameraHandle() == nullptr || gain == nullptr || apply == nullptr) {
    std::fprintf(stderr, "win32 window bench: the window did not connect\n");
    return 1;
  }

  constexpr int kRuns = 201;
  const wchar_t* const values[] = {L"100", L"101"};
  const auto full = TimeUs(
      kRuns,
      [&](int run) {
        SetWindowTextW(gain, values[run % 2]);
        Repaint(window, false);
        log.clear();
      },
      [&](int) {
        SendMessageW(apply, BM_CLICK, 0, 0);
        Pump(window);
        Repaint(window, false);
      });
  const auto repaint = TimeUs(kRuns, [](int) {}, [&](int) { Repaint(window, true); });
  std::printf("action,click_to_painted_median_us,click_to_painted_p90_us,whole_repaint_median_us,"
              "whole_repaint_p90_us\n");
  std::printf("OnApplyGain,%.1f,%.1f,%.1f,%.1f\n", full.median, full.p90, repaint.median, repaint.p90);
  return 0;
}
