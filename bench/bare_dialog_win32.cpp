// The floor for the Win32 window's start-up: the same dialog template shown
// by the system's dialog manager with a procedure that does nothing, so no
// lists are filled, no icons loaded and no camera control made.
#include <windows.h>

#include "res/resource_ids.h"

namespace {

INT_PTR CALLBACK DoNothing(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Told apart from the panel by its caption only.
      SetWindowTextW(window, L"Bare Dialog");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(window, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return static_cast<int>(
      DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_CONTROL_WINDOW), nullptr, &DoNothing, 0));
}
