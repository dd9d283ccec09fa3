#include "ui/win32/control_tips.h"

#include <commctrl.h>

#include <string>

#include "res/accessible_names.h"
#include "res/dialog_template.h"
#include "ui/win32/wide_text.h"

namespace zelcam::win32 {

ControlTips::~ControlTips() {
  // Windows destroys it with the dialog that owns it; only while that
  // dialog still stands is it ours to destroy.
  if (tips_ != nullptr && IsWindow(dialog_) && GetWindow(tips_, GW_OWNER) == dialog_) DestroyWindow(tips_);
}

bool ControlTips::Attach(HWND dialog, int dialogId) {
  const res::DialogTemplate* layout = res::FindDialogTemplate(dialogId);
  if (layout == nullptr) return false;
  dialog_ = dialog;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&classes);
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
