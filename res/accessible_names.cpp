#include "res/accessible_names.h"

#include <iterator>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam::res {
namespace {

using N = NameFrom;

// Every control of the control window with an id. Fields and lists take the
// title of their group box, which a screen reader does not connect with
// them; the two "修改" buttons need names of their own.
constexpr AccessibleControl kControls[] = {
    {IDD_CONTROL_WINDOW, IDC_PORT, N::Group, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_EXPOSURE, N::Group, 0, IDS_EXPOSURE_TIP},
    {IDD_CONTROL_WINDOW, IDC_APPLY_EXPOSURE, N::String, IDS_APPLY_EXPOSURE_NAME, 0},
    {IDD_CONTROL_WINDOW, IDC_FRAME_RATE, N::Group, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_MODE_CONTINUOUS, N::GroupAndText, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_MODE_EDGE_TRIGGER, N::GroupAndText, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_GAIN, N::Group, 0, IDS_GAIN_TIP},
    {IDD_CONTROL_WINDOW, IDC_APPLY_GAIN, N::String, IDS_APPLY_GAIN_NAME, 0},
    {IDD_CONTROL_WINDOW, IDC_STATUS_ICON, N::ShownIcon, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_CLOSE_CAMERA, N::OwnText, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_STORE, N::OwnText, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_FACTORY, N::OwnText, 0, 0},
    {IDD_CONTROL_WINDOW, IDC_STATUS_TEXT, N::GroupAndText, 0, 0},
};

struct IconName {
  int iconId;
  int stringId;
};
// The status icon says by colour alone whether a camera is connected.
constexpr IconName kIconNames[] = {
    {IDI_CONNECTED, IDS_CONNECTED_NAME},
    {IDI_NOT_CONNECTED, IDS_NOT_CONNECTED_NAME},
};

const ControlTemplate* FindControl(const DialogTemplate& dialog, int controlId) {
  for (std::size_t i = 0; i < dialog.controlCount; ++i)
    if (dialog.controls[i].id == controlId) return &dialog.controls[i];
  return nullptr;
}

// The smallest group box that holds the control's top left corner (a list's
// template height is its dropped list's, which may reach beyond the box).
const ControlTemplate* EnclosingGroup(const DialogTemplate& dialog, const ControlTemplate& control) {
  const ControlTemplate* found = nullptr;
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& box = dialog.controls[i];
    if (box.kind != ControlKind::GroupBox) continue;
    const bool holds = control.x >= box.x && control.x < box.x + box.width && control.y >= box.y &&
                       control.y < box.y + box.height;
    if (holds && (found == nullptr || box.width * box.height < found->width * found->height))
      found = &box;
  }
  return found;
}

}  // namespace

const AccessibleControl* FindAccessibleControl(int dialogId, int controlId) {
  for (const AccessibleControl& entry : kControls)
    if (entry.dialogId == dialogId && entry.controlId == controlId) return &entry;
  return nullptr;
}

std::string AccessibleName(int dialogId, int controlId, std::string_view shownText, int shownIconId) {
  const AccessibleControl* entry = FindAccessibleControl(dialogId, controlId);
  const DialogTemplate* dialog = FindDialogTemplate(dialogId);
  if (entry == nullptr || dialog == nullptr) return {};
  const ControlTemplate* control = FindControl(*dialog, controlId);
  if (control == nullptr) return {};
  const ControlTemplate* group = EnclosingGroup(*dialog, *control);
  const std::string title = group != nullptr ? ControlText(*group) : "";
  switch (entry->nameFrom) {
    case NameFrom::OwnText: return std::string(shownText);
    case NameFrom::Group: return title;
    case NameFrom::GroupAndText:
      if (shownText.empty()) return title;
      return title + LoadResourceString(IDS_GROUP_SEPARATOR) + std::string(shownText);
    case NameFrom::String: return LoadResourceString(entry->nameStringId);
    case NameFrom::ShownIcon:
      for (const IconName& icon : kIconNames)
        if (icon.iconId == shownIconId) return LoadResourceString(icon.stringId);
      return {};
  }
  return {};
}

std::string ControlTip(int dialogId, int controlId) {
  const AccessibleControl* entry = FindAccessibleControl(dialogId, controlId);
  if (entry == nullptr || entry->tipStringId == 0) return {};
  return LoadResourceString(entry->tipStringId);
}

}  // namespace zelcam::res
