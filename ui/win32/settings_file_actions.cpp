#include "ui/win32/settings_file_actions.h"

#include <commdlg.h>

#include <filesystem>
#include <vector>

#include "control/settings_file_actions.h"
#include "res/resource_ids.h"
#include "ui/win32/wide_text.h"

namespace zelcam::win32 {
namespace {

using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

// The file dialogs are comdlg32's, loaded when one is first shown rather
// than with the program: under Wine comdlg32 brings the print spooler in
// with it, a quarter of the panel's memory at start. By name, as the
// import it replaces was found.
FileDialog FileDialogEntry(bool saving) {
  // Kept for the rest of the process, as an imported library would be.
  static const HMODULE dialogs = LoadLibraryW(L"comdlg32.dll");
  if (dialogs == nullptr) return nullptr;
  return reinterpret_cast<FileDialog>(reinterpret_cast<void*>(
      GetProcAddress(dialogs, saving ? "GetSaveFileNameW" : "GetOpenFileNameW")));
}

// The system's file dialog, offering settings files (.json) first and
// adding .json to a name typed without it; saving over a file asks first.
// The process's current folder stays where it was.
std::wstring ShowFileDialog(HWND window, SettingsFileActions::FileChoice choice) {
  const bool saving = choice == SettingsFileActions::FileChoice::Save;
  // Pairs of a name and its patterns, each ended by a null, and one more
  // null after the last (the string's own).
  std::wstring filter = ResourceText(IDS_SETTINGS_FILES) + L" (*.json)";
  filter += L'\0';
  filter += L"*.json";
  filter += L'\0';
  filter += ResourceText(IDS_ALL_FILES) + L" (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  const std::wstring title = ResourceText(saving ? IDS_SAVE_SETTINGS_TITLE : IDS_LOAD_SETTINGS_TITLE);
  std::vector<wchar_t> name(32768, L'\0');  // a long path's most
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = L"json";
  dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                 (saving ? OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST);
  const FileDialog show = FileDialogEntry(saving);
  const BOOL chosen = show != nullptr && show(&dialog);
  return chosen ? std::wstring(name.data()) : std::wstring();
}

bool AskYesNo(HWND window, const std::wstring& question) {
  wchar_t caption[128] = L"";
  if (window != nullptr) GetWindowTextW(window, caption, 128);
  // No is the default button, so that a hurried Enter sends nothing.
  return MessageBoxW(window, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

SettingsFileActions::SettingsFileActions(CameraControl& control, ControlView& view)
    : control_(control), view_(view), chooser_(&ShowFileDialog), questions_(&AskYesNo) {}

void SettingsFileActions::setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

void SettingsFileActions::setQuestionPresenter(QuestionPresenter presenter) {
  questions_ = std::move(presenter);
}

void SettingsFileActions::AddTo(HWND window, HMENU systemMenu) {
  window_ = window;
  AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(systemMenu, MF_STRING, IDM_SAVE_SETTINGS, ResourceText(IDS_SAVE_SETTINGS).c_str());
  AppendMenuW(systemMenu, MF_STRING, IDM_LOAD_SETTINGS, ResourceText(IDS_LOAD_SETTINGS).c_str());
  FollowConnection(systemMenu);
}

void SettingsFileActions::FollowConnection(HMENU menu) {
  // There are no settings to save and nowhere to load them without a
  // camera; the menu is looked at as it shows, so this follows every
  // connect, close, and failed store or restore.
  const UINT state = MF_BYCOMMAND | (control_.connected() != 0 ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, IDM_SAVE_SETTINGS, state);
  EnableMenuItem(menu, IDM_LOAD_SETTINGS, state);
}

bool SettingsFileActions::OnSysCommand(WPARAM id) {
  switch (id & 0xFFF0) {
    case IDM_SAVE_SETTINGS:
      OnSaveSettings();
      return true;
    case IDM_LOAD_SETTINGS:
      OnLoadSettings();
      return true;
    default:
      return false;
  }
}

void SettingsFileActions::OnSaveSettings() {
  const std::wstring name = chooser_(window_, FileChoice::Save);
  if (name.empty()) return;
  SaveSettingsToFile(control_, view_, std::filesystem::path(name));
}

void SettingsFileActions::OnLoadSettings() {
  const std::wstring name = chooser_(window_, FileChoice::Load);
  if (name.empty()) return;
  LoadSettingsFromFile(control_, view_, std::filesystem::path(name), [this](const std::string& question) {
    return questions_(window_, Utf8ToWide(question));
  });
}

}  // namespace zelcam::win32
