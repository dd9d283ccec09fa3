// Dialog templates as data: what the window builder turns into widgets.
// Positions and sizes are in dialog units; texts are string resources, in
// Chinese and in English.
#ifndef ZELCAM_RES_DIALOG_TEMPLATE_H
#define ZELCAM_RES_DIALOG_TEMPLATE_H

#include <cstddef>
#include <cstdint>

#include "res/language.h"

namespace zelcam::res {

enum class ControlKind {
  GroupBox,
  DropDownList,       // a list to choose from, no typing
  DropDownCombo,      // a drop-down list with an edit field
  Edit,
  PushButton,
  DefaultPushButton,
  AutoRadioButton,
  Icon,
  Text,
};

// Window and control styles, as the templates name them.
enum Style : uint32_t {
  kTabStop = 1u << 0,
  kGroup = 1u << 1,        // first control of a group
  kVScroll = 1u << 2,
  kBorder = 1u << 3,
  kAutoHScroll = 1u << 4,
  kSorted = 1u << 5,
  kLeftAligned = 1u << 6,
  kNoPrefix = 1u << 7,     // '&' is shown, not an access key
  // dialog styles
  kPopup = 1u << 10,
  kVisible = 1u << 11,
  kCaption = 1u << 12,
  kSystemMenu = 1u << 13,
  kModalFrame = 1u << 14,
  kAppWindow = 1u << 15,   // a task-bar button
  kExtendedDialog = 1u << 16,
};

inline constexpr int kNoId = -1;
inline constexpr int kIdOk = 1;  // the accept id

struct ControlTemplate {
  int id;
  ControlKind kind;
  int textId;  // a string resource; 0: no text
  int x, y, width, height;
  uint32_t styles;
  const char* const* items = nullptr;  // initial list items, in order
  std::size_t itemCount = 0;
  int iconId = 0;
};

struct DialogTemplate {
  int id;
  int captionId;  // a string resource
  int width, height;
  const char* fontFace;
  int fontPoints;
  int fontCharset;
  uint32_t styles;
  const ControlTemplate* controls;
  std::size_t controlCount;
};

// Templates by resource id: 102 the control window, 100 the About box;
// null for any other id.
const DialogTemplate* FindDialogTemplate(int id);

// What a control shows, and a dialog's caption, in a language (UTF-8);
// empty for a control without text.
const char* ControlText(const ControlTemplate& control, Language language = CurrentLanguage());
const char* DialogCaption(const DialogTemplate& dialog, Language language = CurrentLanguage());

// A control's width in the dialog of a language: the template's, except
// where the English text needs more room than the template gives it and no
// shorter wording says it.
int ControlWidth(const DialogTemplate& dialog, const ControlTemplate& control,
                 Language language = CurrentLanguage());

}  // namespace zelcam::res

#endif
