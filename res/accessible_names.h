// What a screen reader is told about the controls of the dialogs: one table,
// read by both front ends, whose texts come from the templates and the
// string table, in the current language.
#ifndef ZELCAM_RES_ACCESSIBLE_NAMES_H
#define ZELCAM_RES_ACCESSIBLE_NAMES_H

#include <string>
#include <string_view>

namespace zelcam::res {

// Where a control's accessible name comes from.
enum class NameFrom {
  OwnText,       // the text it shows
  Group,         // the title of the group box around it
  GroupAndText,  // that title, then the text it shows: "工作模式：连续"
  String,        // a string resource of its own
  ShownIcon,     // the string resource of the icon it shows
};

struct AccessibleControl {
  int dialogId;
  int controlId;
  NameFrom nameFrom;
  int nameStringId;  // NameFrom::String only
  int tipStringId;   // its tooltip, also its accessible description; 0: none
};

// The table's entry for a control; null when the control has none and the
// toolkit's own name (its text) stands.
const AccessibleControl* FindAccessibleControl(int dialogId, int controlId);

// The accessible name of a control of a dialog that now shows shownText, or
// the icon shownIconId; empty for a control without an entry.
std::string AccessibleName(int dialogId, int controlId, std::string_view shownText = {},
                           int shownIconId = 0);

// Its tooltip, which is also its accessible description; empty when none.
std::string ControlTip(int dialogId, int controlId);

}  // namespace zelcam::res

#endif
