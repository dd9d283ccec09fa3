// The panel's control window and its About box, as Win32 dialogs over
// templates 102 and 100 of this executable's resources.
#ifndef ZELCAM_UI_WIN32_ZEL_CAMERA_EXAMPLEDLG_H
#define ZELCAM_UI_WIN32_ZEL_CAMERA_EXAMPLEDLG_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "control/camera_control.h"
#include "control/control_view.h"
#include "control/display_values.h"
#include "ui/win32/accessible_names.h"
#include "ui/win32/com_apartment.h"
#include "ui/win32/control_tips.h"
#include "ui/win32/dpi_scaling.h"
#include "ui/win32/icon_set.h"
#include "ui/win32/settings_file_actions.h"

class AboutDlg {
 public:
  AboutDlg();
  ~AboutDlg();
  // Shows the box until its button, Escape or its close box ends it.
  INT_PTR DoModal(HWND parent);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  zelcam::win32::IconSet icons_;
  zelcam::win32::DialogDpiScaler dpiScaler_;
};

class CameraExampleDlg : public zelcam::ControlView {
 public:
  // The window of the process-wide driver binding, or of another one.
  explicit CameraExampleDlg(zelcam::CameraDriver& driver = zelcam::CameraDriver::Instance());
  ~CameraExampleDlg() override;
  CameraExampleDlg(const CameraExampleDlg&) = delete;
  CameraExampleDlg& operator=(const CameraExampleDlg&) = delete;

  // Runs the window modally: IDOK after Enter, IDCANCEL after Escape or the
  // close box.
  INT_PTR DoModal(HWND parent = nullptr);
  // The same window for a caller that runs the message loop itself (the
  // tests); it is destroyed where DoModal would return.
  HWND Create(HWND parent = nullptr);
  HWND window() const { return window_; }
  // How the window ended, once it has.
  std::optional<INT_PTR> result() const { return result_; }

  // Shows a modal box with one acknowledge button. Tests replace it so that
  // no box blocks them.
  using MessagePresenter = std::function<void(const std::wstring& text)>;
  void setMessagePresenter(MessagePresenter presenter);

  const zelcam::CameraControl& control() const { return control_; }
  // The settings-file items of the system menu.
  zelcam::win32::SettingsFileActions& settingsFileActions() { return settingsFiles_; }
  const zelcam::DisplayValues& display() const { return display_; }
  HICON appIcon() const { return appIcon_; }

  // zelcam::ControlView
  zelcam::PortSelection SelectedPort() override;
  int FrameRateSelection() override;
  void SetFrameRateSelection(int index) override;
  void ShowStatusIcon(zelcam::StatusIcon icon) override;
  bool ReadFields() override;
  void Refresh() override;
  void ShowBusyCursor() override;
  void ShowNormalCursor() override;
  void ShowMessage(const std::string& text) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The big and small icon of the window, at the sizes of dpi.
  void SetWindowIcons(UINT dpi);

  BOOL OnInitDialog();
  void OnCommand(int id, int notification);
  bool OnSysCommand(WPARAM id);
  bool OnPaint();
  bool OnSetCursor();
  // Moved to a monitor of another DPI: laid out again for it.
  INT_PTR OnGetDpiScaledSize(WPARAM dpi, LPARAM size);
  INT_PTR OnDpiChanged(WPARAM dpi, LPARAM suggested);
  zelcam::StatusIcon ConnectionIcon() const;
  void OnOK();
  void OnCancel();
  void End(INT_PTR result);

  // The dialog's initial data: the list items of the template.
  void FillLists();
  // The data transfer: controls into the display values, or back.
  bool DoDataExchange(bool saveAndValidate);
  bool ReadWholeNumber(int id, int32_t& value);
  // Every box goes through here: the presenter, under the arrow cursor.
  void PresentMessage(const std::wstring& text);

  zelcam::win32::ComApartment com_;  // first in, last out
  zelcam::DisplayValues display_;
  zelcam::CameraControl control_;
  zelcam::win32::SettingsFileActions settingsFiles_;
  MessagePresenter presenter_;
  HINSTANCE instance_;
  zelcam::win32::IconSet icons_;  // before the icons taken from it
  HICON appIcon_;
  HICON smallIcon_;
  int statusIconId_;  // the one the status icon shows
  zelcam::win32::DialogDpiScaler dpiScaler_;
  bool modal_ = false;
  bool busy_ = false;
  std::optional<INT_PTR> result_;
  zelcam::win32::AccessibleNames accessibleNames_;
  zelcam::win32::ControlTips tips_;

  HWND window_ = nullptr;
  HWND portCombo = nullptr;
  HWND frameRateCombo = nullptr;
  HWND statusIcon = nullptr;
};

#endif
