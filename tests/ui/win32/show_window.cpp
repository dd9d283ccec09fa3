// Shows the Win32 control window connected to a scripted camera that answers
// like the emulator's ZC-L2048 as it leaves the factory, for a screenshot:
//   show-window.exe [SECONDS] [about | menu | moved-to=DPI]
// keeps it up for SECONDS (default 5), with the About box over it, its
// system menu open (Alt+Space), or as it is after a move to a monitor of
// DPI (WM_DPICHANGED), when asked.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "res/resource_ids.h"
#include "support/scripted_camera.h"
#include "ui/win32/dpi_scaling.h"
#include "ui/win32/zel camera exampledlg.h"

namespace {

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

void CALLBACK OpenAbout(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
}

void CALLBACK OpenMenu(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  // Alt+Space, as the keyboard delivers it to the focused control.
  PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_SPACE, 0x20390001);
  PostMessageW(GetFocus(), WM_SYSKEYUP, VK_SPACE, 0xE0390001);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const bool about = argc > 2 && std::strcmp(argv[2], "about") == 0;
  const UINT movedTo = argc > 2 && std::strncmp(argv[2], "moved-to=", 9) == 0 ? std::atoi(argv[2] + 9) : 0;
  const bool menu = argc > 2 && std::strcmp(argv[2], "menu") == 0;
  zelcam::testing::EventLog log;
  zelcam::testing::ScriptedCamera camera(log);
  camera.AnswerLikeAFactoryZcL2048();
  zelcam::testing::LoaderLog loaderLog;
  zelcam::CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");

  CameraExampleDlg dlg(driver);
  HWND window = dlg.Create();
  if (window == nullptr) return 1;
  SetForegroundWindow(window);
  // COM1, as a user chooses it from the list.
  HWND ports = GetDlgItem(window, IDC_PORT);
  SetFocus(ports);
  SendMessageW(ports, WM_KEYDOWN, VK_DOWN, 1);
  SendMessageW(ports, WM_KEYUP, VK_DOWN, 0xC0000001);
  if (movedTo != 0) {
    // Where Windows would put it: the same corner, the size in proportion.
    RECT at;
    GetWindowRect(window, &at);
    const UINT dpi = zelcam::win32::WindowDpi(window);
    at.right = at.left + MulDiv(at.right - at.left, static_cast<int>(movedTo), static_cast<int>(dpi));
    at.bottom = at.top + MulDiv(at.bottom - at.top, static_cast<int>(movedTo), static_cast<int>(dpi));
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(movedTo, movedTo), reinterpret_cast<LPARAM>(&at));
  }
  SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, &Quit);
  if (about) SetTimer(window, 1, 300, &OpenAbout);
  if (menu) SetTimer(window, 2, 300, &OpenMenu);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
