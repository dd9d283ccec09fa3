#include "ui/win32/dpi_scaling.h"

#include <vector>

#include "ui/win32/wide_text.h"

namespace zelcam::win32 {
namespace {

// What only newer Windows versions have, looked up at run time so that the
// program still starts on Windows 7.
template <typename Function>
Function User32Entry(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The dialog manager's own DPI scaling (Windows 10 1703 and on), which the
// scaler below takes over.
constexpr int kDialogDpiChangeDisableAll = 0x0001;  // DDC_DISABLE_ALL

struct DialogFont {
  HFONT font;
  SIZE baseUnits;
};

DialogFont MakeDialogFont(const res::DialogTemplate& layout, UINT dpi) {
  const std::wstring face = Utf8ToWide(layout.fontFace);
  LOGFONTW font = {};
  // As the dialog manager makes it from the template.
  font.lfHeight = -MulDiv(layout.fontPoints, static_cast<int>(dpi), 72);
  font.lfCharSet = static_cast<BYTE>(layout.fontCharset);
  font.lfQuality = PROOF_QUALITY;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT made = CreateFontIndirectW(&font);
  return {made, made != nullptr ? DialogBaseUnits(made) : SIZE{0, 0}};
}

// Where the dialog in the language it was loaded in has the control.
RECT ControlRect(const res::DialogTemplate& layout, const res::ControlTemplate& control, SIZE base) {
  const int x = MulDiv(control.x, base.cx, 4);
  const int y = MulDiv(control.y, base.cy, 8);
  const int width = res::ControlWidth(layout, control);
  return {x, y, x + MulDiv(width, base.cx, 4), y + MulDiv(control.height, base.cy, 8)};
}

SIZE WindowSize(HWND dialog, const res::DialogTemplate& layout, SIZE base, UINT dpi) {
  RECT frame = {0, 0, MulDiv(layout.width, base.cx, 4), MulDiv(layout.height, base.cy, 8)};
  const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
  const DWORD extended = static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE));
  using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Entry<AdjustForDpi>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr)
    adjustForDpi(&frame, style, FALSE, extended, dpi);
  else
    AdjustWindowRectEx(&frame, style, FALSE, extended);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

UINT WindowDpi(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = User32Entry<ForWindow>("GetDpiForWindow");
  const UINT dpi = forWindow != nullptr && window != nullptr ? forWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

int MetricForDpi(int metric, UINT dpi) {
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = User32Entry<ForDpi>("GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(metric, dpi);
  return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

SIZE DialogBaseUnits(HFONT font) {
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(screen, &metrics);
  SIZE letters = {};
  GetTextExtentPoint32W(screen, kLetters, 52, &letters);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

DialogDpiScaler::~DialogDpiScaler() {
  if (font_ != nullptr) DeleteObject(font_);
}

void DialogDpiScaler::Attach(HWND dialog, int dialogId) {
  dialog_ = dialog;
  layout_ = res::FindDialogTemplate(dialogId);
  dpi_ = WindowDpi(dialog);
  using SetBehavior = BOOL(WINAPI*)(HWND, int, int);
  static const auto setBehavior = User32Entry<SetBehavior>("SetDialogDpiChangeBehavior");
  if (setBehavior != nullptr && layout_ != nullptr)
    setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}

bool DialogDpiScaler::ScaledSize(UINT dpi, SIZE& size) const {
  if (layout_ == nullptr || dpi == 0) return false;
  const DialogFont font = MakeDialogFont(*layout_, dpi);
  if (font.font == nullptr) return false;
  size = WindowSize(dialog_, *layout_, font.baseUnits, dpi);
  DeleteObject(font.font);
  return true;
}

void DialogDpiScaler::Rescale(UINT dpi, const RECT& suggested, IconSet& icons) {
  if (layout_ == nullptr || dpi == 0) return;
  // The dialog's children in creation order are the template's controls.
  std::vector<HWND> children;
  for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  if (children.size() != layout_->controlCount) return;
  for (std::size_t i = 0; i < children.size(); ++i)
    if (static_cast<WORD>(GetDlgCtrlID(children[i])) != static_cast<WORD>(layout_->controls[i].id)) return;
  const DialogFont font = MakeDialogFont(*layout_, dpi);
  if (font.font == nullptr) return;

  // The client area the template's size; the frame around it is the
  // system's, which may not have followed the DPI (Windows 8.1 to 10 1607,
  // Wine): what it takes is added.
  SIZE size = WindowSize(dialog_, *layout_, font.baseUnits, dpi);
  SetWindowPos(dialog_, nullptr, suggested.left, suggested.top, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(dialog_, &client);
  const SIZE wanted = {MulDiv(layout_->width, font.baseUnits.cx, 4), MulDiv(layout_->height, font.baseUnits.cy, 8)};
  if (client.right != wanted.cx || client.bottom != wanted.cy) {
    size.cx += wanted.cx - client.right;
    size.cy += wanted.cy - client.bottom;
    SetWindowPos(dialog_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const int iconSize = MetricForDpi(SM_CXICON, dpi);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const res::ControlTemplate& control = layout_->controls[i];
    SendMessageW(children[i], WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    const RECT at = ControlRect(*layout_, control, font.baseUnits);
    SetWindowPos(children[i], nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // An icon control takes the size of the icon it is given.
    if (control.kind == res::ControlKind::Icon)
      SendMessageW(children[i], STM_SETICON, reinterpret_cast<WPARAM>(icons.Get(control.iconId, iconSize)), 0);
  }
  InvalidateRect(dialog_, nullptr, TRUE);
  // The controls have left the font they had; one of ours is no longer used.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font.font;
  dpi_ = dpi;
}

}  // namespace zelcam::win32
