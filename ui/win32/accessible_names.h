// The controls' names and descriptions for screen readers, from the table
// in res/, through Microsoft Active Accessibility: each named control
// answers WM_GETOBJECT with the system's own accessible object for it,
// whose name and description are ours.
#ifndef ZELCAM_UI_WIN32_ACCESSIBLE_NAMES_H
#define ZELCAM_UI_WIN32_ACCESSIBLE_NAMES_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelcam::win32 {

class AccessibleNames {
 public:
  AccessibleNames() = default;
  ~AccessibleNames();
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // Names the controls of dialog (template dialogId) that the table has,
  // for what they show now.
  void Attach(HWND dialog, int dialogId);
  // Renames control controlId for what it shows now (its text, or the icon
  // shownIconId), and tells a listening screen reader.
  void Update(int controlId, const std::wstring& shownText, int shownIconId = 0);

  // What a screen reader is told; shared with the accessible objects handed
  // out, which may outlive the window.
  struct Text {
    std::wstring name;
    std::wstring description;
  };

 private:
  struct Named {
    HWND control;
    std::shared_ptr<Text> text;
  };

  HWND dialog_ = nullptr;
  int dialogId_ = 0;
  std::map<int, Named> controls_;
  std::vector<HWND> subclassed_;  // the controls and combo box fields named
};

}  // namespace zelcam::win32

#endif
