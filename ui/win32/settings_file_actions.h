// The window's two settings-file items, beside About in its system menu:
// the connected camera's settings saved to a file, and a file loaded onto
// it, through the system's file dialogs.
#ifndef ZELCAM_UI_WIN32_SETTINGS_FILE_ACTIONS_H
#define ZELCAM_UI_WIN32_SETTINGS_FILE_ACTIONS_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>

#include "control/camera_control.h"
#include "control/control_view.h"

namespace zelcam::win32 {

class SettingsFileActions {
 public:
  enum class FileChoice { Save, Load };
  // The file the user chose for window, or an empty name when the dialog
  // was cancelled. Tests replace the dialogs so that none blocks them.
  using FileChooser = std::function<std::wstring(HWND window, FileChoice choice)>;
  // The yes/no box over window; true for yes. Tests replace it too.
  using QuestionPresenter = std::function<bool(HWND window, const std::wstring& question)>;

  SettingsFileActions(CameraControl& control, ControlView& view);
  SettingsFileActions(const SettingsFileActions&) = delete;
  SettingsFileActions& operator=(const SettingsFileActions&) = delete;

  void setFileChooser(FileChooser chooser);
  void setQuestionPresenter(QuestionPresenter presenter);

  // Appends a separator and both items to window's system menu.
  void AddTo(HWND window, HMENU systemMenu);
  // As menu is about to show (WM_INITMENUPOPUP): both items greyed while
  // no camera is connected. Any other menu is left alone.
  void FollowConnection(HMENU menu);
  // A system command: true when it was one of the two, now done.
  bool OnSysCommand(WPARAM id);

  void OnSaveSettings();
  void OnLoadSettings();

 private:
  CameraControl& control_;
  ControlView& view_;
  HWND window_ = nullptr;
  FileChooser chooser_;
  QuestionPresenter questions_;
};

}  // namespace zelcam::win32

#endif
