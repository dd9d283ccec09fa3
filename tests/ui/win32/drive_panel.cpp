// Drives an installed "Zel Camera Example.exe" as a user would, for the
// package checks under Wine:
//   drive-panel.exe PANEL_EXE [COMn]
// starts the program, waits for its window, chooses the port in the port
// list (when given), prints the status line as UTF-8, closes the window and
// exits with the program's exit code (2: no window, 3: it did not end).
#include <windows.h>

#include <cstdio>
#include <string>

#include "res/resource_ids.h"

namespace {

struct FoundWindow {
  DWORD process;
  HWND window;
};

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<FoundWindow*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == found->process && TextOf(window) == L"Zel Camera Example" && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring Widen(const char* text) {
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  std::string narrow(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()),
                      nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drive-panel PANEL_EXE [COMn]\n");
    return 64;
  }
  std::wstring command = L"\"" + Widen(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "drive-panel: cannot start %s: error %lu\n", argv[1], GetLastError());
    return 2;
  }
  FoundWindow found{process.dwProcessId, nullptr};
  for (int i = 0; i < 600 && found.window == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    EnumWindows(&FindProcessDialog, reinterpret_cast<LPARAM>(&found));
  }
  if (found.window == nullptr) {
    std::fprintf(stderr, "drive-panel: no window from %s\n", argv[1]);
    TerminateProcess(process.hProcess, 1);
    return 2;
  }
  if (argc > 2) {
    // The choice a user makes in the list: the item, then the change.
    HWND ports = GetDlgItem(found.window, IDC_PORT);
    const LRESULT item = SendMessageW(ports, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(Widen(argv[2]).c_str()));
    SendMessageW(ports, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(found.window, WM_COMMAND, MAKEWPARAM(IDC_PORT, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(ports));
  }
  std::printf("status: %s\n", Utf8(TextOf(GetDlgItem(found.window, IDC_STATUS_TEXT))).c_str());
  std::fflush(stdout);
  PostMessageW(found.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    return 3;
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
