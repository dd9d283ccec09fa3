// What the Win32 window tests do to a dialog as a user would, and how they
// wait for the boxes and menus it opens: one form for every test program
// that drives the panel's window.
#ifndef ZELCAM_TESTS_SUPPORT_WIN32_DIALOG_DRIVER_H
#define ZELCAM_TESTS_SUPPORT_WIN32_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "res/resource_ids.h"

namespace zelcam::testing {

inline std::wstring TextOf(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

inline std::wstring ClassOf(HWND window) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  return name;
}

// Runs step on this thread's visible top-level windows of class className
// (other than skip) from inside whatever modal loop is running (a menu's,
// a dialog's), every 20 ms, until it returns true or five seconds pass.
// Then whatever is still up is ended, so that the test fails instead of
// hanging.
class Watcher {
 public:
  using Step = std::function<bool(HWND window)>;
  Watcher(const wchar_t* className, HWND skip, Step step)
      : className_(className), skip_(skip), step_(std::move(step)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, &Watcher::Tick);
  }
  // A dialog box's class.
  Watcher(HWND skip, Step step) : Watcher(L"#32770", skip, std::move(step)) {}
  ~Watcher() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  // Whether a window matched.
  bool done() const { return done_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Watcher* self = current_;
    if (self == nullptr || self->done_ || self->ticks_ > 250) return;
    EnumThreadWindows(GetCurrentThreadId(), &Watcher::Visit, reinterpret_cast<LPARAM>(self));
    if (++self->ticks_ > 250 && !self->done_) {
      EndMenu();
      EnumThreadWindows(GetCurrentThreadId(), &Watcher::Cancel, reinterpret_cast<LPARAM>(self->skip_));
    }
  }
  static BOOL CALLBACK Visit(HWND window, LPARAM context) {
    auto* self = reinterpret_cast<Watcher*>(context);
    if (window == self->skip_ || !IsWindowVisible(window) || ClassOf(window) != self->className_) return TRUE;
    if (!self->step_(window)) return TRUE;
    self->done_ = true;
    return FALSE;
  }
  static BOOL CALLBACK Cancel(HWND window, LPARAM skip) {
    if (window != reinterpret_cast<HWND>(skip) && IsWindowVisible(window) && ClassOf(window) == L"#32770")
      PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }

  static inline Watcher* current_ = nullptr;
  std::wstring className_;
  HWND skip_;
  Step step_;
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool done_ = false;
};

// A shown modeless dialog, window, worked as a user works it.
class DialogDriver {
 protected:
  // The message loop a modeless dialog gets: dialog keys through the
  // dialog manager.
  void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsWindow(window) && IsDialogMessageW(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(1);
    }
  }
  HWND Control(int id) const { return GetDlgItem(window, id); }
  void Focus(int id) {
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
    Pump();
  }
  // A key as the keyboard delivers it, to the focused control.
  void Key(UINT key) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    Pump();
  }
  void Click(int id) {
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  // What a user does: the list's arrow keys make the choice.
  void ChoosePort(int index) {
    Focus(IDC_PORT);
    while (static_cast<int>(SendMessageW(Control(IDC_PORT), CB_GETCURSEL, 0, 0)) < index) {
      const LRESULT before = SendMessageW(Control(IDC_PORT), CB_GETCURSEL, 0, 0);
      Key(VK_DOWN);
      if (SendMessageW(Control(IDC_PORT), CB_GETCURSEL, 0, 0) == before) break;
    }
  }
  bool Checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
  int Selection(int id) const { return static_cast<int>(SendMessageW(Control(id), CB_GETCURSEL, 0, 0)); }
  std::wstring SelectedText(int id) const {
    const int index = Selection(id);
    if (index < 0) return L"";
    wchar_t text[64] = L"";
    SendMessageW(Control(id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }

  HWND window = nullptr;
};

}  // namespace zelcam::testing

#endif
