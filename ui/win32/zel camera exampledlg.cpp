#include "ui/win32/zel camera exampledlg.h"

#include <cstring>
#include <vector>

#include "res/resource_ids.h"
#include "ui/win32/minimized_icon.h"
#include "ui/win32/resource_language.h"
#include "ui/win32/whole_number.h"
#include "ui/win32/wide_text.h"

using zelcam::CameraControl;
using zelcam::StatusIcon;
using zelcam::win32::ParseWholeNumber;
using zelcam::win32::ResourceText;
using zelcam::win32::Utf8ToWide;
using zelcam::win32::WideToUtf8;

namespace {

// The system's cursors.
const LPCWSTR kWaitCursor = MAKEINTRESOURCEW(32514);
const LPCWSTR kArrowCursor = MAKEINTRESOURCEW(32512);

std::wstring ControlText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The answer to a message whose result is not the dialog procedure's own.
INT_PTR DialogResult(HWND window, LRESULT result) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace

AboutDlg::AboutDlg() = default;

AboutDlg::~AboutDlg() = default;

INT_PTR AboutDlg::DoModal(HWND parent) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), parent,
                         &AboutDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK AboutDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* about = reinterpret_cast<AboutDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      reinterpret_cast<AboutDlg*>(lParam)->dpiScaler_.Attach(window, IDD_ABOUTBOX);
      return TRUE;
    case WM_GETDPISCALEDSIZE:
      // Moved to a monitor of another DPI, as the control window is.
      if (about == nullptr ||
          !about->dpiScaler_.ScaledSize(static_cast<UINT>(wParam), *reinterpret_cast<SIZE*>(lParam)))
        return FALSE;
      return DialogResult(window, TRUE);
    case WM_DPICHANGED:
      if (about == nullptr) return FALSE;
      about->dpiScaler_.Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam), about->icons_);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

CameraExampleDlg::CameraExampleDlg(zelcam::CameraDriver& driver)
    : control_(driver, *this, display_),
      settingsFiles_(control_, *this),
      instance_(GetModuleHandleW(nullptr)),
      appIcon_(icons_.Get(IDR_MAINFRAME, GetSystemMetrics(SM_CXICON))),
      smallIcon_(icons_.Get(IDR_MAINFRAME, GetSystemMetrics(SM_CXSMICON))),
      statusIconId_(IDI_NOT_CONNECTED) {
  // The dialogs and strings load in the language Windows picks; the names,
  // tips and the camera control's messages follow it.
  zelcam::res::SetCurrentLanguage(zelcam::win32::ResourceLanguage(instance_));
  presenter_ = [this](const std::wstring& text) {
    wchar_t caption[128] = L"";
    if (window_ != nullptr) GetWindowTextW(window_, caption, 128);
    // Every box the panel shows asks the user to look at something.
    MessageBoxW(window_, text.c_str(), caption, MB_OK | MB_ICONWARNING);
  };
}

CameraExampleDlg::~CameraExampleDlg() {
  if (window_ != nullptr && !modal_) DestroyWindow(window_);
}

INT_PTR CameraExampleDlg::DoModal(HWND parent) {
  modal_ = true;
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_CONTROL_WINDOW), parent,
                         &CameraExampleDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CameraExampleDlg::Create(HWND parent) {
  modal_ = false;
  return CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_CONTROL_WINDOW), parent,
                            &CameraExampleDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

void CameraExampleDlg::setMessagePresenter(MessagePresenter presenter) {
  presenter_ = std::move(presenter);
}

INT_PTR CALLBACK CameraExampleDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dlg = reinterpret_cast<CameraExampleDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dlg->window_ = window;
    return dlg->OnInitDialog();
  }
  auto* dlg = reinterpret_cast<CameraExampleDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  if (dlg == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    dlg->window_ = nullptr;
    return FALSE;
  }
  return dlg->HandleMessage(message, wParam, lParam);
}

INT_PTR CameraExampleDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam);
    case WM_INITMENUPOPUP:
      settingsFiles_.FollowConnection(reinterpret_cast<HMENU>(wParam));
      return FALSE;
    case WM_PAINT:
      return OnPaint();
    case WM_SIZE:
      // Windows no longer paints a minimized window, so the status icon
      // also follows the connection when the window is minimized.
      if (wParam == SIZE_MINIMIZED) ShowStatusIcon(ConnectionIcon());
      return FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(appIcon_);
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_HELP:
      return TRUE;  // there is no help file: F1 does nothing
    case WM_GETDPISCALEDSIZE:
      return OnGetDpiScaledSize(wParam, lParam);
    case WM_DPICHANGED:
      return OnDpiChanged(wParam, lParam);
    default:
      return FALSE;
  }
}

BOOL CameraExampleDlg::OnInitDialog() {
  FillLists();
  DoDataExchange(false);  // neither choice, "0" in both entries, no status

  control_.Start();

  portCombo = GetDlgItem(window_, IDC_PORT);
  frameRateCombo = GetDlgItem(window_, IDC_FRAME_RATE);
  statusIcon = GetDlgItem(window_, IDC_STATUS_ICON);
  SendMessageW(portCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  accessibleNames_.Attach(window_, IDD_CONTROL_WINDOW);
  dpiScaler_.Attach(window_, IDD_CONTROL_WINDOW);

  if (HMENU systemMenu = GetSystemMenu(window_, FALSE)) {
    settingsFiles_.AddTo(window_, systemMenu);
    const std::wstring about = ResourceText(IDS_ABOUTBOX);
    if (!about.empty()) {
      AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  return TRUE;  // the dialog manager focuses the first tab stop, the port list
}

void CameraExampleDlg::SetWindowIcons(UINT dpi) {
  appIcon_ = icons_.Get(IDR_MAINFRAME, zelcam::win32::MetricForDpi(SM_CXICON, dpi));
  smallIcon_ = icons_.Get(IDR_MAINFRAME, zelcam::win32::MetricForDpi(SM_CXSMICON, dpi));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

INT_PTR CameraExampleDlg::OnGetDpiScaledSize(WPARAM dpi, LPARAM size) {
  // The size the window takes at that DPI, so that Windows suggests it.
  if (!dpiScaler_.ScaledSize(static_cast<UINT>(dpi), *reinterpret_cast<SIZE*>(size))) return FALSE;
  return DialogResult(window_, TRUE);
}

INT_PTR CameraExampleDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
  const UINT newDpi = HIWORD(dpi);
  dpiScaler_.Rescale(newDpi, *reinterpret_cast<const RECT*>(suggested), icons_);
  // The template's icon went back into the status icon: what it shows.
  ShowStatusIcon(static_cast<StatusIcon>(statusIconId_));
  SetWindowIcons(newDpi);
  tips_.FitToDialog();
  return TRUE;
}

void CameraExampleDlg::FillLists() {
  HRSRC found = FindResourceW(instance_, MAKEINTRESOURCEW(IDD_CONTROL_WINDOW), MAKEINTRESOURCEW(RT_LIST_DATA));
  if (found == nullptr) return;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance_, found)));
  const size_t size = SizeofResource(instance_, found);
  // Entries: control id, message, text length as 32 bits, text; a zero id
  // ends them. Nothing in them is aligned.
  size_t at = 0;
  int listId = 0;
  HWND list = nullptr;
  while (data != nullptr && at + 8 <= size) {
    WORD id = 0, message = 0;
    DWORD length = 0;
    std::memcpy(&id, data + at, 2);
    if (id == 0) break;
    std::memcpy(&message, data + at + 2, 2);
    std::memcpy(&length, data + at + 4, 4);
    at += 8;
    if (length > size - at) break;
    const std::string text(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), length));
    at += length;
    if (message != LIST_DATA_ADD_STRING) continue;
    // A list's window is looked up once, not once an item: under Wine each
    // lookup is a request to its server, and start-up waits for them.
    if (id != listId) {
      listId = id;
      list = GetDlgItem(window_, id);
    }
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
  }
}

void CameraExampleDlg::OnCommand(int id, int notification) {
  struct Action {
    int id;
    int notification;
    void (CameraControl::*operation)();
  };
  // Lists fire on a change of selection only (never on typed text); radio
  // buttons and push buttons on a click, also of a marked choice.
  static constexpr Action kActions[] = {
      {IDC_PORT, CBN_SELCHANGE, &CameraControl::OnSelchangePort},
      {IDC_MODE_CONTINUOUS, BN_CLICKED, &CameraControl::OnModeContinuous},
      {IDC_MODE_EDGE_TRIGGER, BN_CLICKED, &CameraControl::OnModeEdgeTrigger},
      {IDC_APPLY_EXPOSURE, BN_CLICKED, &CameraControl::OnApplyExposure},
      {IDC_APPLY_GAIN, BN_CLICKED, &CameraControl::OnApplyGain},
      {IDC_FRAME_RATE, CBN_SELCHANGE, &CameraControl::OnSelchangeFrameRate},
      {IDC_CLOSE_CAMERA, BN_CLICKED, &CameraControl::OnCloseCamera},
      {IDC_STORE, BN_CLICKED, &CameraControl::OnStoreToMemory},
      {IDC_FACTORY, BN_CLICKED, &CameraControl::OnRestoreFactory},
  };
  switch (id) {
    case IDOK:
      OnOK();
      return;
    case IDCANCEL:
      OnCancel();
      return;
    default:
      for (const Action& action : kActions) {
        if (action.id == id && action.notification == notification) {
          (control_.*action.operation)();
          return;
        }
      }
  }
}

bool CameraExampleDlg::OnSysCommand(WPARAM id) {
  if (settingsFiles_.OnSysCommand(id)) return true;
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;  // the default handles it
  AboutDlg about;
  about.DoModal(window_);
  return true;
}

bool CameraExampleDlg::OnPaint() {
  if (!IsIconic(window_)) return false;  // the dialog paints itself
  // A minimized dialog shows only its icon; the status icon is set here so
  // that it follows the connection when the window comes back.
  ShowStatusIcon(ConnectionIcon());
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  zelcam::win32::PaintMinimizedIcon(window_, dc, client, appIcon_);
  EndPaint(window_, &paint);
  return true;
}

StatusIcon CameraExampleDlg::ConnectionIcon() const {
  return control_.connected() ? StatusIcon::Connected : StatusIcon::NotConnected;
}

bool CameraExampleDlg::OnSetCursor() {
  // The tips show only under the mouse: they are made when it first comes
  // over the window, not at start.
  if (tips_.window() == nullptr) tips_.Attach(window_, IDD_CONTROL_WINDOW);
  if (!busy_) return false;
  // Keeps the wait cursor while a driver call is under way, when a repaint
  // lets the mouse be looked at (a message box clears busy_ while it is up).
  SetCursor(LoadCursorW(nullptr, kWaitCursor));
  SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
  return true;
}

void CameraExampleDlg::OnOK() {
  // Enter: the fields are read; a bad entry keeps the window open.
  if (!ReadFields()) return;
  End(IDOK);
}

void CameraExampleDlg::OnCancel() {
  // Escape, the close box, the system menu's Close. The camera stays open.
  control_.End();
  End(IDCANCEL);
}

void CameraExampleDlg::End(INT_PTR result) {
  result_ = result;
  if (modal_)
    EndDialog(window_, result);
  else
    DestroyWindow(window_);
}

zelcam::PortSelection CameraExampleDlg::SelectedPort() {
  const int index = static_cast<int>(SendMessageW(portCombo, CB_GETCURSEL, 0, 0));
  if (index < 0) return {-1, ""};
  const LRESULT length = SendMessageW(portCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  SendMessageW(portCombo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return {index, WideToUtf8(text)};
}

int CameraExampleDlg::FrameRateSelection() {
  return static_cast<int>(SendMessageW(frameRateCombo, CB_GETCURSEL, 0, 0));
}

void CameraExampleDlg::SetFrameRateSelection(int index) {
  const int count = static_cast<int>(SendMessageW(frameRateCombo, CB_GETCOUNT, 0, 0));
  SendMessageW(frameRateCombo, CB_SETCURSEL, static_cast<WPARAM>(index >= 0 && index < count ? index : -1), 0);
}

void CameraExampleDlg::ShowStatusIcon(StatusIcon icon) {
  statusIconId_ = static_cast<int>(icon);
  // At the size the system shows icons at for the window's DPI.
  HICON picture = icons_.Get(statusIconId_, zelcam::win32::MetricForDpi(SM_CXICON, dpiScaler_.dpi()));
  SendMessageW(statusIcon, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
  // Not by colour alone: a screen reader says which.
  accessibleNames_.Update(IDC_STATUS_ICON, L"", static_cast<int>(icon));
}

bool CameraExampleDlg::ReadFields() { return DoDataExchange(true); }

void CameraExampleDlg::Refresh() { DoDataExchange(false); }

void CameraExampleDlg::ShowBusyCursor() {
  busy_ = true;
  SetCursor(LoadCursorW(nullptr, kWaitCursor));
}

void CameraExampleDlg::ShowNormalCursor() {
  busy_ = false;
  SetCursor(LoadCursorW(nullptr, kArrowCursor));
}

void CameraExampleDlg::ShowMessage(const std::string& text) { PresentMessage(Utf8ToWide(text)); }

void CameraExampleDlg::PresentMessage(const std::wstring& text) {
  // A box waits for the user, not for the camera: the arrow while it is up,
  // then the wait cursor again until the action ends.
  const bool busy = busy_;
  if (busy) ShowNormalCursor();
  presenter_(text);
  if (busy) ShowBusyCursor();
}

bool CameraExampleDlg::ReadWholeNumber(int id, int32_t& value) {
  HWND field = GetDlgItem(window_, id);
  if (ParseWholeNumber(ControlText(field), value)) return true;
  PresentMessage(ResourceText(IDS_ENTER_WHOLE_NUMBER));
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
  SendMessageW(field, EM_SETSEL, 0, -1);
  return false;
}

bool CameraExampleDlg::DoDataExchange(bool saveAndValidate) {
  if (saveAndValidate) {
    display_.workMode = IsDlgButtonChecked(window_, IDC_MODE_CONTINUOUS) == BST_CHECKED     ? 0
                        : IsDlgButtonChecked(window_, IDC_MODE_EDGE_TRIGGER) == BST_CHECKED ? 1
                                                                                            : -1;
    if (!ReadWholeNumber(IDC_GAIN, display_.gain)) return false;
    if (!ReadWholeNumber(IDC_EXPOSURE, display_.exposureUs)) return false;
    display_.statusText = WideToUtf8(ControlText(GetDlgItem(window_, IDC_STATUS_TEXT)));
    return true;
  }
  CheckDlgButton(window_, IDC_MODE_CONTINUOUS, display_.workMode == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window_, IDC_MODE_EDGE_TRIGGER, display_.workMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(window_, IDC_GAIN, std::to_wstring(display_.gain).c_str());
  SetDlgItemTextW(window_, IDC_EXPOSURE, std::to_wstring(display_.exposureUs).c_str());
  SetDlgItemTextW(window_, IDC_STATUS_TEXT, Utf8ToWide(display_.statusText).c_str());
  accessibleNames_.Update(IDC_STATUS_TEXT, Utf8ToWide(display_.statusText));
  return true;
}
