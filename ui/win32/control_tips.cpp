#include "ui/win32/control_tips.h"

#include <commctrl.h>

#include <string>

#include "res/accessible_names.h"
#include "res/dialog_template.h"
#include "ui/win32/wide_text.h"

namespace zelcam::win32 {
namespace {

// The tooltip control is the common controls', which are loaded with the
// first tips rather than with the program: under Wine, loading them at
// start cost a tenth of the panel's memory. By name, as the import it
// replaces was found, so an application manifest still picks the version.
bool RegisterTooltipClass() {
  // Kept for the rest of the process, as an imported library would be.
  static const HMODULE controls = LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return false;
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = reinterpret_cast<Init>(
      reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
  return init != nullptr && init(&classes);
}

}  // namespace

ControlTips::~ControlTips() {
  // Windows destroys it with the dialog that owns it; only while that
  // dialog still stands is it ours to destroy.
  if (tips_ != nullptr && IsWindow(dialog_) && GetWindow(tips_, GW_OWNER) == dialog_) DestroyWindow(tips_);
}

bool ControlTips::Attach(HWND dialog, int dialogId) {
  const res::DialogTemplate* layout = res::FindDialogTemplate(dialogId);
  if (layout == nullptr) return false;
  dialog_ = dialog;
  if (!RegisterTooltipClass()) return false;
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (tips_ == nullptr) return false;
  for (std::size_t i = 0; i < layout->controlCount; ++i) {
    const int id = layout->controls[i].id;
    std::wstring tip = Utf8ToWide(res::ControlTip(dialogId, id));
    HWND control = GetDlgItem(dialog, id);
    if (tip.empty() || control == nullptr) continue;
    TTTOOLINFOW tool = {};
    // The size every version of the common controls takes.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();  // the tooltip control keeps a copy
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  FitToDialog();
  return true;
}

void ControlTips::FitToDialog() {
  if (tips_ == nullptr) return;
  // A tip is one line however long it is, unless it is given a width to
  // wrap at: three quarters of the panel's, with its margins, inside it.
  RECT client;
  GetClientRect(dialog_, &client);
  SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, (client.right - client.left) * 3 / 4);
}

}  // namespace zelcam::win32
