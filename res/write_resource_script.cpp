// Writes the Windows resource script of the dialog templates, their list
// data and the string table, from the same tables the Qt window reads, so
// the two front ends cannot drift apart.
//
//   write_resource_script OUTPUT.rc
//
// Texts are written as UTF-16 escapes (L"\x8BBE"), which the resource
// compiler takes as they stand whatever code page it assumes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

using zelcam::res::ControlKind;
using zelcam::res::ControlTemplate;
using zelcam::res::DialogTemplate;

// UTF-8 into UTF-16 code units; the tables hold valid UTF-8.
std::u16string Utf16(const char* text) {
  std::u16string result;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    uint32_t code = *p++;
    int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
    if (more > 0) code &= 0x3F >> more;
    for (; more > 0 && *p != 0; --more) code = (code << 6) | (*p++ & 0x3F);
    if (code >= 0x10000) {
      code -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (code >> 10));
      result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
  }
  return result;
}

// A wide string literal of the resource compiler. Its escapes in a wide
// string take exactly four hex digits, so a digit after one stays a digit.
std::string WideLiteral(const char* text) {
  std::string literal = "L\"";
  for (char16_t c : Utf16(text)) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      literal += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%04X", static_cast<unsigned>(c));
      literal += escape;
    }
  }
  return literal + "\"";
}

struct Win32Control {
  const char* windowClass;
  const char* styles;  // what the kind itself means
};

Win32Control ControlClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox: return {"Button", "BS_GROUPBOX"};
    case ControlKind::DropDownList: return {"ComboBox", "CBS_DROPDOWNLIST"};
    case ControlKind::DropDownCombo: return {"ComboBox", "CBS_DROPDOWN"};
    case ControlKind::Edit: return {"Edit", "ES_LEFT"};
    case ControlKind::PushButton: return {"Button", "BS_PUSHBUTTON"};
    case ControlKind::DefaultPushButton: return {"Button", "BS_DEFPUSHBUTTON"};
    case ControlKind::AutoRadioButton: return {"Button", "BS_AUTORADIOBUTTON"};
    case ControlKind::Icon: return {"Static", "SS_ICON"};
    case ControlKind::Text: return {"Static", "SS_LEFT"};
  }
  return {"Static", "0"};
}

struct StyleName {
  uint32_t style;
  const char* name;
};

constexpr StyleName kControlStyles[] = {
    {zelcam::res::kGroup, "WS_GROUP"},     {zelcam::res::kTabStop, "WS_TABSTOP"},
    {zelcam::res::kVScroll, "WS_VSCROLL"}, {zelcam::res::kBorder, "WS_BORDER"},
    {zelcam::res::kAutoHScroll, "ES_AUTOHSCROLL"}, {zelcam::res::kSorted, "CBS_SORT"},
    {zelcam::res::kNoPrefix, "SS_NOPREFIX"},
};

constexpr StyleName kDialogStyles[] = {
    {zelcam::res::kModalFrame, "DS_MODALFRAME"}, {zelcam::res::kPopup, "WS_POPUP"},
    {zelcam::res::kVisible, "WS_VISIBLE"},       {zelcam::res::kCaption, "WS_CAPTION"},
    {zelcam::res::kSystemMenu, "WS_SYSMENU"},
};

template <std::size_t N>
std::string Styles(uint32_t styles, const StyleName (&names)[N], std::string first) {
  for (const StyleName& style : names)
    if (styles & style.style) first += std::string(" | ") + style.name;
  return first;
}

void WriteControl(std::ostream& out, const ControlTemplate& control) {
  char position[64];
  std::snprintf(position, sizeof position, "%d, %d, %d, %d", control.x, control.y, control.width,
                control.height);
  if (control.kind == ControlKind::Icon) {
    // The text of an icon control is the icon's resource id.
    out << "  CONTROL " << control.iconId << ", " << control.id << ", \"Static\", "
        << Styles(control.styles, kControlStyles, "SS_ICON | WS_CHILD | WS_VISIBLE") << ", "
        << position << "\n";
    return;
  }
  const Win32Control win32 = ControlClass(control.kind);
  out << "  CONTROL " << WideLiteral(control.text) << ", " << control.id << ", \""
      << win32.windowClass << "\", "
      << Styles(control.styles, kControlStyles,
                std::string(win32.styles) + " | WS_CHILD | WS_VISIBLE")
      << ", " << position << "\n";
}

void WriteDialog(std::ostream& out, const DialogTemplate& dialog) {
  const bool extended = dialog.styles & zelcam::res::kExtendedDialog;
  out << dialog.id << (extended ? " DIALOGEX" : " DIALOG") << " 0, 0, " << dialog.width << ", "
      << dialog.height << "\n";
  out << "STYLE " << Styles(dialog.styles, kDialogStyles, "DS_SETFONT") << "\n";
  if (dialog.styles & zelcam::res::kAppWindow) out << "EXSTYLE WS_EX_APPWINDOW\n";
  out << "CAPTION " << WideLiteral(dialog.caption) << "\n";
  out << "FONT " << dialog.fontPoints << ", " << WideLiteral(dialog.fontFace);
  if (extended) out << ", 0, 0, " << dialog.fontCharset;
  out << "\nBEGIN\n";
  for (std::size_t i = 0; i < dialog.controlCount; ++i) WriteControl(out, dialog.controls[i]);
  out << "END\n\n";
}

// The list items, as the dialog's initial data (RT_LIST_DATA).
void WriteListData(std::ostream& out, const DialogTemplate& dialog) {
  bool any = false;
  for (std::size_t i = 0; i < dialog.controlCount; ++i) any |= dialog.controls[i].itemCount > 0;
  if (!any) return;
  out << dialog.id << " " << RT_LIST_DATA << "\nBEGIN\n";
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& control = dialog.controls[i];
    for (std::size_t item = 0; item < control.itemCount; ++item) {
      const std::string text = control.items[item];
      out << "  " << control.id << ", " << LIST_DATA_ADD_STRING << ", " << text.size() + 1 << ", 0, \"" << text
          << "\\000\",\n";
    }
  }
  out << "  0\nEND\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_resource_script OUTPUT.rc\n";
    return 2;
  }
  std::ostringstream out;
  out << "// Written by write_resource_script from the dialog templates and the\n"
         "// string table; changes belong there.\n"
         "#include <windows.h>\n\n"
         "LANGUAGE 0x04, 0x02  // Chinese (PRC)\n\n";
  for (int id : {IDD_CONTROL_WINDOW, IDD_ABOUTBOX}) {
    const DialogTemplate* dialog = zelcam::res::FindDialogTemplate(id);
    if (dialog == nullptr) {
      std::cerr << "write_resource_script: no template " << id << "\n";
      return 1;
    }
    WriteDialog(out, *dialog);
    WriteListData(out, *dialog);
  }
  out << "STRINGTABLE\nBEGIN\n";
  for (auto* entry = zelcam::res::StringResourcesBegin(); entry != zelcam::res::StringResourcesEnd();
       ++entry)
    out << "  " << entry->id << ", " << WideLiteral(entry->text) << "\n";
  out << "END\n";

  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "write_resource_script: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
