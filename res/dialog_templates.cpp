// The panel's two dialog templates.
#include <iterator>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam::res {
namespace {

constexpr const char* kPortItems[] = {"COM1", "COM2", "COM3", "COM4"};
// Every entry has two digits, so the sorting that kSorted asks for keeps this order and each
// position matches the index in ZELCAM_FRAME_RATES: "40" is at 3 in both. An entry such as "100"
// would sort before "20" and break that.
constexpr const char* kFrameRateItems[] = {"20", "25", "30", "40", "50", "60", "65", "70"};

using K = ControlKind;

// Positions also decide accessible names: AccessibleName takes the title of the smallest group box
// holding a control's top left corner. IDC_GAIN at (19, 146) lies in the settings box (222 by 133)
// and in the gain box (141 by 41), so the gain title wins. Moving a field or a box can therefore
// change what a screen reader says.
const ControlTemplate kControlWindowControls[] = {
    {kNoId, K::GroupBox, IDS_SETTINGS_GROUP, 7, 43, 222, 133, 0},
    {kNoId, K::GroupBox, IDS_PORT_GROUP, 11, 6, 89, 35, 0},
    {IDC_PORT, K::DropDownList, 0, 16, 22, 77, 61, kVScroll | kTabStop, kPortItems,
     std::size(kPortItems)},
    {kNoId, K::GroupBox, IDS_STATUS_GROUP, 104, 6, 125, 35, 0},
    {kNoId, K::GroupBox, IDS_EXPOSURE_GROUP, 12, 93, 141, 36, 0},
    {IDC_EXPOSURE, K::Edit, 0, 17, 105, 61, 14, kBorder | kAutoHScroll | kTabStop},
    {IDC_APPLY_EXPOSURE, K::PushButton, IDS_APPLY, 97, 106, 42, 14, kTabStop},
    {kNoId, K::GroupBox, IDS_FRAME_RATE_GROUP, 159, 52, 60, 31, 0},
    {IDC_FRAME_RATE, K::DropDownCombo, 0, 165, 64, 47, 49, kSorted | kVScroll | kTabStop,
     kFrameRateItems, std::size(kFrameRateItems)},
    {kNoId, K::GroupBox, IDS_WORK_MODE_GROUP, 12, 52, 142, 31, 0},
    {IDC_MODE_CONTINUOUS, K::AutoRadioButton, IDS_MODE_CONTINUOUS, 27, 65, 32, 10, kGroup},
    {IDC_MODE_EDGE_TRIGGER, K::AutoRadioButton, IDS_MODE_EDGE_TRIGGER, 80, 65, 40, 10, 0},
    {kNoId, K::GroupBox, IDS_GAIN_GROUP, 12, 129, 141, 41, 0},
    {IDC_GAIN, K::Edit, 0, 19, 146, 59, 14, kBorder | kAutoHScroll | kTabStop},
    {IDC_APPLY_GAIN, K::PushButton, IDS_APPLY, 97, 147, 44, 14, kTabStop},
    {IDC_STATUS_ICON, K::Icon, 0, 191, 15, 20, 20, 0, nullptr, 0, IDI_NOT_CONNECTED},
    {IDC_CLOSE_CAMERA, K::PushButton, IDS_CLOSE_CAMERA, 162, 154, 54, 14, kTabStop},
    {IDC_STORE, K::PushButton, IDS_STORE, 162, 128, 54, 16, kTabStop},
    {IDC_FACTORY, K::PushButton, IDS_FACTORY, 162, 103, 54, 16, kTabStop},
    {IDC_STATUS_TEXT, K::Text, 0, 110, 22, 75, 12, kLeftAligned | kGroup},
};

const ControlTemplate kAboutControls[] = {
    {kNoId, K::Icon, 0, 11, 17, 20, 20, 0, nullptr, 0, IDR_MAINFRAME},
    {kNoId, K::Text, IDS_ABOUT_VERSION, 40, 10, 119, 8, kLeftAligned | kNoPrefix},
    {kNoId, K::Text, IDS_ABOUT_COPYRIGHT, 40, 25, 119, 8,
     kLeftAligned},
    {kIdOk, K::DefaultPushButton, IDS_OK, 178, 7, 50, 14, kTabStop | kGroup},
};

// Holds only pointers to the control arrays above, which must have static storage because callers
// keep using them through the returned template.
const DialogTemplate kTemplates[] = {
    {IDD_CONTROL_WINDOW, IDS_PANEL_CAPTION, 237, 183, "宋体", 9, 1,
     kExtendedDialog | kPopup | kVisible | kCaption | kSystemMenu | kModalFrame | kAppWindow,
     kControlWindowControls, std::size(kControlWindowControls)},
    {IDD_ABOUTBOX, IDS_ABOUT_CAPTION, 235, 55, "宋体", 9, 1,
     kPopup | kCaption | kSystemMenu | kModalFrame, kAboutControls, std::size(kAboutControls)},
};

// Where the English dialog alone is wider: each English text that no
// shorter wording lets fit its control, with the width that holds it and
// reaches no neighbour.
struct EnglishWidth {
  int dialogId;
  int controlId;
  // In dialog units; replaces the template's width rather than adding to it.
  int width;
};
// The left edge stays put, so the room is on the right: the first radio button now ends at 27 + 46
// = 73, before its neighbour at 80, and that one at 80 + 62 = 142, inside its box, which ends at
// 154.
constexpr EnglishWidth kEnglishWidths[] = {
    {IDD_CONTROL_WINDOW, IDC_MODE_CONTINUOUS, 46},    // "Free run"
    {IDD_CONTROL_WINDOW, IDC_MODE_EDGE_TRIGGER, 62},  // "Edge trigger"
    {IDD_CONTROL_WINDOW, IDC_FACTORY, 60},            // "Factory reset"
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  // By reference, since the address of a copy would dangle after the return.
  for (const DialogTemplate& dialog : kTemplates)
    if (dialog.id == id) return &dialog;
  return nullptr;
}

const char* ControlText(const ControlTemplate& control, Language language) {
  // Id 0 gives an empty string, not null, so AccessibleName can build a std::string from the
  // result unchecked.
  return control.textId != 0 ? LoadResourceString(control.textId, language) : "";
}

const char* DialogCaption(const DialogTemplate& dialog, Language language) {
  return LoadResourceString(dialog.captionId, language);
}

int ControlWidth(const DialogTemplate& dialog, const ControlTemplate& control, Language language) {
  // Controls with kNoId share that id, so a table entry could not tell them apart; they keep the
  // template's width in English too.
  if (language != Language::English || control.id == kNoId) return control.width;
  for (const EnglishWidth& wider : kEnglishWidths)
    if (wider.dialogId == dialog.id && wider.controlId == control.id) return wider.width;
  return control.width;
}

}  // namespace zelcam::res
