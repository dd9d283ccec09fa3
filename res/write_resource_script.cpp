// Writes the Windows resource script of the dialog templates, their list
// data and the string table, from the same tables the Qt window reads, so
// the two front ends cannot drift apart. The dialogs and strings come once
// per language, each in a LANGUAGE block of its own, so that Windows' own
// resource loading picks the user's; the list data, the same in every
// language, once.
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
#include "res/language.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

using zelcam::res::ControlKind;
using zelcam::res::ControlTemplate;
using zelcam::res::DialogTemplate;
using zelcam::res::Language;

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

void WriteControl(std::ostream& out, const DialogTemplate& dialog, const ControlTemplate& control,
                  Language language) {
  char position[64];
  std::snprintf(position, sizeof position, "%d, %d, %d, %d", control.x, control.y,
                zelcam::res::ControlWidth(dialog, control, language), control.height);
  if (control.kind == ControlKind::Icon) {
    // The text of an icon control is the icon's resource id.
    out << "  CONTROL " << control.iconId << ", " << control.id << ", \"Static\", "
        << Styles(control.styles, kControlStyles, "SS_ICON | WS_CHILD | WS_VISIBLE") << ", "
        << position << "\n";
    return;
  }
  const Win32Control win32 = ControlClass(control.kind);
  out << "  CONTROL " << WideLiteral(zelcam::res::ControlText(control, language)) << ", " << control.id << ", \""
      << win32.windowClass << "\", "
      << Styles(control.styles, kControlStyles,
                std::string(win32.styles) + " | WS_CHILD | WS_VISIBLE")
      << ", " << position << "\n";
}

void WriteDialog(std::ostream& out, const DialogTemplate& dialog, Language language) {
  const bool extended = dialog.styles & zelcam::res::kExtendedDialog;
  out << dialog.id << (extended ? " DIALOGEX" : " DIALOG") << " 0, 0, " << dialog.width << ", "
      << dialog.height << "\n";
  out << "STYLE " << Styles(dialog.styles, kDialogStyles, "DS_SETFONT") << "\n";
  if (dialog.styles & zelcam::res::kAppWindow) out << "EXSTYLE WS_EX_APPWINDOW\n";
  out << "CAPTION " << WideLiteral(zelcam::res::DialogCaption(dialog, language)) << "\n";
  out << "FONT " << dialog.fontPoints << ", " << WideLiteral(dialog.fontFace);
  if (extended) out << ", 0, 0, " << dialog.fontCharset;
  out << "\nBEGIN\n";
  for (std::size_t i = 0; i < dialog.controlCount; ++i)
    WriteControl(out, dialog, dialog.controls[i], language);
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

void WriteLanguage(std::ostream& out, Language language) {
  const zelcam::res::WindowsLanguageId id = zelcam::res::WindowsResourceLanguage(language);
  char statement[64];
  std::snprintf(statement, sizeof statement, "LANGUAGE 0x%02X, 0x%02X", id.primary, id.sub);
  out << statement << (language == Language::English ? "  // English\n\n" : "  // Chinese\n\n");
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
         "#include <windows.h>\n\n";
  const int dialogIds[] = {IDD_CONTROL_WINDOW, IDD_ABOUTBOX};
  for (int id : dialogIds) {
    if (zelcam::res::FindDialogTemplate(id) == nullptr) {
      std::cerr << "write_resource_script: no template " << id << "\n";
      return 1;
    }
  }
  for (Language language : zelcam::res::kLanguages) {
    WriteLanguage(out, language);
    for (int id : dialogIds) WriteDialog(out, *zelcam::res::FindDialogTemplate(id), language);
    out << "STRINGTABLE\nBEGIN\n";
    for (auto* entry = zelcam::res::StringResourcesBegin(); entry != zelcam::res::StringResourcesEnd();
         ++entry)
      out << "  " << entry->id << ", " << WideLiteral(entry->In(language)) << "\n";
    out << "END\n\n";
  }
  out << "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL  // the list items, in every language\n\n";
  for (int id : dialogIds) WriteListData(out, *zelcam::res::FindDialogTemplate(id));

  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "write_resource_script: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
