// The dialogs and list data that the resource compiler put into this very
// executable, read back byte by byte as the dialog manager reads them, and
// compared with the templates the Qt window is built from: the dialogs in
// each language, the list data once for all.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "res/dialog_template.h"
#include "res/language.h"
#include "res/resource_ids.h"

namespace {

using zelcam::res::ControlKind;
using zelcam::res::ControlTemplate;
using zelcam::res::DialogTemplate;
using zelcam::res::Language;

// Reads the dialogs, list data and icons compiled into the running executable and compares them
// with the zelcam::res templates. ReadDialog finds the resource of one language, walks its bytes
// with a Reader and fills a Dialog with its Items; the parameterized test then compares those with
// the template, using Win32Kind and kFlagStyles to turn template kinds and flags into window
// styles. A Reader has one moving offset, so the calls on it must follow the binary layout
// exactly. It records a failure instead of throwing, so a walk has to be followed by a look at
// failed().
WORD LanguageId(Language language) {
  const zelcam::res::WindowsLanguageId id = zelcam::res::WindowsResourceLanguage(language);
  return MAKELANGID(id.primary, id.sub);
}

// The length of -1 converts up to and including the terminator, so the text with its terminator
// has to fit in 512 UTF-16 units.
std::wstring Wide(const char* utf8) {
  wchar_t text[512] = {};
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, 512);
  return text;
}

// A read position in a resource, in the template's own alignment rules.
class Reader {
 public:
  Reader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}
  template <typename T>
  T Take() {
    T value{};
    // A take that would pass the end gives zero and leaves the offset alone. With 12 bytes and
    // offset 10, a DWORD fails because 14 > 12, while a WORD would still succeed; failed_ is never
    // reset, so the earlier failure still shows.
    if (offset_ + sizeof(T) > size_) {
      failed_ = true;
      return value;
    }
    // Copied rather than read through a cast pointer, because a value can lie at an offset that
    // does not suit its type, as in the unpadded list data.
    std::memcpy(&value, data_ + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }
  std::wstring TakeString() {
    std::wstring text;
    // The terminating zero is consumed too, so an empty string moves the offset by two bytes. A
    // failed take also gives zero, which ends the loop at the end of the data.
    for (WORD c = Take<WORD>(); c != 0 && !failed_; c = Take<WORD>()) text += static_cast<wchar_t>(c);
    return text;
  }
  // A name or an ordinal: 0xFFFF then the number.
  std::wstring TakeNameOrOrdinal(int& ordinal) {
    ordinal = -1;
    // Only peeks at the two bytes: if they are not the marker, they are the first character of a
    // string and must still be there for TakeString. A first word of zero comes back as an empty
    // name with ordinal -1.
    if (offset_ + 2 <= size_ && data_[offset_] == 0xFF && data_[offset_ + 1] == 0xFF) {
      Take<WORD>();
      ordinal = Take<WORD>();
      return {};
    }
    return TakeString();
  }
  // Rounds up, counted from the start of the resource: 5 becomes 8, and 8 stays 8.
  void AlignTo4() { offset_ = (offset_ + 3) & ~size_t{3}; }
  // Moves without a bounds check. Going past the end is caught by failed(), which compares the
  // offset with the size; standing exactly at the end is no failure.
  void Skip(size_t bytes) { offset_ += bytes; }
  bool failed() const { return failed_ || offset_ > size_; }
  bool atEnd() const { return offset_ >= size_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

struct Item {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::wstring windowClass;  // by name, ordinals turned into their names
  std::wstring text;
  // Stays -1 when the text is a string. When the resource holds an ordinal, as for an icon
  // control, text is empty instead.
  int textOrdinal = -1;
};

struct Dialog {
  bool extended = false;
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::wstring caption;
  // Points stay 0 and the face empty when the dialog sets no font. The charset is stored only in
  // the extended format, so it stays -1 for a classic template.
  int points = 0, charset = -1;
  std::wstring face;
  std::vector<Item> items;
};

// Class names are matched without regard to case; some resource compilers
// write the system classes as ordinals instead.
std::wstring ClassName(int ordinal, std::wstring name) {
  switch (ordinal) {
    case 0x80: return L"BUTTON";
    case 0x81: return L"EDIT";
    case 0x82: return L"STATIC";
    case 0x85: return L"COMBOBOX";
    default:
      // Names arrive here with ordinal -1 and are raised to upper case to equal the spellings in
      // Win32Kind. An ordinal not listed above has an empty name, which matches none of them.
      for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
      return name;
  }
}

// The resource of exactly that language.
bool FindResourceData(int id, LPCSTR type, WORD language, const void*& data, size_t& size) {
  HRSRC found = FindResourceExA(nullptr, type, MAKEINTRESOURCEA(id), language);
  if (found == nullptr) return false;
  // The pointer leads into the loaded module itself, so there is nothing to free and it stays
  // valid while the module is loaded.
  data = LockResource(LoadResource(nullptr, found));
  size = SizeofResource(nullptr, found);
  return data != nullptr;
}

// Returns false when the resource is not found or ends too early; the dialog may then be partly
// filled and should not be used.
bool ReadDialog(int id, Language language, Dialog& dialog) {
  const void* data = nullptr;
  size_t size = 0;
  if (!FindResourceData(id, RT_DIALOG, LanguageId(language), data, size)) return false;
  Reader in(data, size);
  const WORD version = in.Take<WORD>();
  const WORD signature = in.Take<WORD>();
  // A classic template has no such header: the same four bytes are its style, low word first.
  // Words 0x00C0 and 0x80C8 are then put together below as style 0x80C800C0.
  dialog.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (dialog.extended) {
    in.Take<DWORD>();  // help id
    dialog.exStyle = in.Take<DWORD>();
    dialog.style = in.Take<DWORD>();
  } else {
    dialog.style = MAKELONG(version, signature);
    dialog.exStyle = in.Take<DWORD>();
  }
  count = in.Take<WORD>();
  dialog.x = in.Take<short>();
  dialog.y = in.Take<short>();
  dialog.cx = in.Take<short>();
  dialog.cy = in.Take<short>();
  int ordinal = 0;
  // Menu and class are not compared, but both must be read to bring the offset to the caption.
  in.TakeNameOrOrdinal(ordinal);  // menu
  in.TakeNameOrOrdinal(ordinal);  // class
  dialog.caption = in.TakeString();
  // The font fields exist only when this style bit is set. Reading them regardless would eat into
  // the first control, and every later field would be wrong.
  if (dialog.style & DS_SETFONT) {
    dialog.points = in.Take<WORD>();
    if (dialog.extended) {
      in.Take<WORD>();  // weight
      in.Take<BYTE>();  // italic
      dialog.charset = in.Take<BYTE>();
    }
    dialog.face = in.TakeString();
  }
  for (WORD i = 0; i < count && !in.failed(); ++i) {
    // Each control starts on a four-byte boundary, while the strings and creation data before it
    // can end between two.
    in.AlignTo4();
    Item item;
    // The two formats store the style and extended style in opposite order, and only the extended
    // one has a help id.
    if (dialog.extended) {
      in.Take<DWORD>();  // help id
      item.exStyle = in.Take<DWORD>();
      item.style = in.Take<DWORD>();
    } else {
      item.style = in.Take<DWORD>();
      item.exStyle = in.Take<DWORD>();
    }
    item.x = in.Take<short>();
    item.y = in.Take<short>();
    item.cx = in.Take<short>();
    item.cy = in.Take<short>();
    // The classic format has a 16-bit id. Going through short turns 0xFFFF into -1, the same value
    // that the extended format's 0xFFFFFFFF gives.
    item.id = dialog.extended ? static_cast<int>(in.Take<DWORD>()) : static_cast<short>(in.Take<WORD>());
    int classOrdinal = -1;
    const std::wstring className = in.TakeNameOrOrdinal(classOrdinal);
    item.windowClass = ClassName(classOrdinal, className);
    item.text = in.TakeNameOrOrdinal(item.textOrdinal);
    in.Skip(in.Take<WORD>());  // creation data
    dialog.items.push_back(item);
  }
  return !in.failed();
}

// What each kind of control is to the Windows dialog manager.
struct Kind {
  const wchar_t* windowClass;
  DWORD typeMask;
  DWORD type;
};

// Gives the class and the type bits a control must have. The types are numbers within a mask, not
// separate flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3, so testing single bits would
// confuse them. ES_LEFT is 0, so a left-aligned edit is one with neither the center nor the right
// bit.
Kind Win32Kind(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox: return {L"BUTTON", BS_TYPEMASK, BS_GROUPBOX};
    case ControlKind::DropDownList: return {L"COMBOBOX", 0x3, CBS_DROPDOWNLIST};
    case ControlKind::DropDownCombo: return {L"COMBOBOX", 0x3, CBS_DROPDOWN};
    case ControlKind::Edit: return {L"EDIT", ES_CENTER | ES_RIGHT, ES_LEFT};
    case ControlKind::PushButton: return {L"BUTTON", BS_TYPEMASK, BS_PUSHBUTTON};
    case ControlKind::DefaultPushButton: return {L"BUTTON", BS_TYPEMASK, BS_DEFPUSHBUTTON};
    case ControlKind::AutoRadioButton: return {L"BUTTON", BS_TYPEMASK, BS_AUTORADIOBUTTON};
    case ControlKind::Icon: return {L"STATIC", SS_TYPEMASK, SS_ICON};
    case ControlKind::Text: return {L"STATIC", SS_TYPEMASK, SS_LEFT};
  }
  // Fails both comparisons for a kind not listed: no class is called "?", and a style masked with
  // 0 can never be 1.
  return {L"?", 0, 1};
}

// The template's style flags, each with the window style it stands for and
// the class it means something to.
struct FlagStyle {
  uint32_t flag;
  DWORD style;
  const wchar_t* onlyFor;  // null: every class
};
// The class matters because the low style bits mean different things to different classes:
// ES_AUTOHSCROLL and SS_NOPREFIX are both 0x80. Each style here is a single bit, which lets the
// test compare with != 0.
constexpr FlagStyle kFlagStyles[] = {
    {zelcam::res::kTabStop, WS_TABSTOP, nullptr},
    {zelcam::res::kGroup, WS_GROUP, nullptr},
    {zelcam::res::kVScroll, WS_VSCROLL, nullptr},
    {zelcam::res::kBorder, WS_BORDER, nullptr},
    {zelcam::res::kAutoHScroll, ES_AUTOHSCROLL, L"EDIT"},
    {zelcam::res::kSorted, CBS_SORT, L"COMBOBOX"},
    {zelcam::res::kNoPrefix, SS_NOPREFIX, L"STATIC"},
};

struct DialogCase {
  int id;
  Language language;
};

class DialogResource : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogResource, IsTheTemplate) {
  const Language language = GetParam().language;
  const DialogTemplate* expected = zelcam::res::FindDialogTemplate(GetParam().id);
  ASSERT_NE(expected, nullptr);
  Dialog dialog;
  ASSERT_TRUE(ReadDialog(GetParam().id, language, dialog)) << "no readable dialog resource";

  EXPECT_EQ(dialog.extended, (expected->styles & zelcam::res::kExtendedDialog) != 0);
  EXPECT_EQ(dialog.caption, Wide(zelcam::res::DialogCaption(*expected, language)));
  EXPECT_EQ(dialog.cx, expected->width);
  EXPECT_EQ(dialog.cy, expected->height);
  EXPECT_EQ(dialog.face, Wide(expected->fontFace));
  EXPECT_EQ(dialog.points, expected->fontPoints);
  if (dialog.extended) {
    EXPECT_EQ(dialog.charset, expected->fontCharset);
  }
  const struct {
    uint32_t flag;
    DWORD style;
  } dialogStyles[] = {{zelcam::res::kPopup, WS_POPUP},        {zelcam::res::kVisible, WS_VISIBLE},
                      {zelcam::res::kCaption, WS_CAPTION},    {zelcam::res::kSystemMenu, WS_SYSMENU},
                      {zelcam::res::kModalFrame, DS_MODALFRAME}};
  // Compares all bits of the style, since WS_CAPTION is made of two, WS_BORDER and WS_DLGFRAME; a
  // dialog with only a border must not count as having a caption.
  for (const auto& style : dialogStyles)
    EXPECT_EQ((dialog.style & style.style) == style.style, (expected->styles & style.flag) != 0)
        << std::hex << style.style;
  EXPECT_EQ((dialog.exStyle & WS_EX_APPWINDOW) != 0, (expected->styles & zelcam::res::kAppWindow) != 0);
  EXPECT_FALSE(dialog.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

  // Template order is the tab order.
  ASSERT_EQ(dialog.items.size(), expected->controlCount);
  for (size_t i = 0; i < expected->controlCount; ++i) {
    const ControlTemplate& control = expected->controls[i];
    const Item& item = dialog.items[i];
    SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(control.id));
    EXPECT_EQ(item.id, control.id);
    EXPECT_EQ(item.x, control.x);
    EXPECT_EQ(item.y, control.y);
    // The width is asked for per language, unlike the position and height, which are the same in
    // both.
    EXPECT_EQ(item.cx, zelcam::res::ControlWidth(*expected, control, language));
    EXPECT_EQ(item.cy, control.height);
    const Kind kind = Win32Kind(control.kind);
    EXPECT_EQ(item.windowClass, kind.windowClass);
    EXPECT_EQ(item.style & kind.typeMask, kind.type);
    EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    for (const FlagStyle& flag : kFlagStyles) {
      if (flag.onlyFor != nullptr && item.windowClass != flag.onlyFor) continue;
      EXPECT_EQ((item.style & flag.style) != 0, (control.styles & flag.flag) != 0)
          << "style " << std::hex << flag.style;
    }
    // An icon control has the number of its icon resource where others have their text.
    if (control.kind == ControlKind::Icon) {
      EXPECT_EQ(item.textOrdinal, control.iconId);
    } else {
      EXPECT_EQ(item.text, Wide(zelcam::res::ControlText(control, language)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogResource,
                         ::testing::Values(DialogCase{IDD_CONTROL_WINDOW, Language::Chinese},
                                           DialogCase{IDD_ABOUTBOX, Language::Chinese},
                                           DialogCase{IDD_CONTROL_WINDOW, Language::English},
                                           DialogCase{IDD_ABOUTBOX, Language::English}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                           // Gives test names such as AboutBoxEnglish; they must be unique and
                           // free of spaces and punctuation.
                           return std::string(info.param.id == IDD_CONTROL_WINDOW ? "ControlWindow"
                                                                                  : "AboutBox") +
                                  (info.param.language == Language::English ? "English" : "Chinese");
                         });

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
  // The last argument carries the caller's vector through the Windows API; returning TRUE keeps
  // the enumeration going.
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}

// Each dialog in the two languages and no other, so that Windows can only
// pick one of them.
TEST(DialogResource, ComesInChineseAndEnglishOnly) {
  for (int id : {IDD_CONTROL_WINDOW, IDD_ABOUTBOX}) {
    std::vector<WORD> languages;
    EnumResourceLanguagesA(nullptr, RT_DIALOG, MAKEINTRESOURCEA(id), &CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    // Compares order as well as content, so an additional, missing or differently placed language
    // fails. If the enumeration finds nothing, the vector is empty and fails too.
    EXPECT_EQ(languages, (std::vector<WORD>{LanguageId(Language::Chinese), LanguageId(Language::English)}))
        << id;
  }
}

TEST(DialogListData, HoldsEveryListItemInOrder) {
  const void* data = nullptr;
  size_t size = 0;
  // The same items in every language: one resource, of no language.
  std::vector<WORD> languages;
  EnumResourceLanguagesA(nullptr, MAKEINTRESOURCEA(RT_LIST_DATA), MAKEINTRESOURCEA(IDD_CONTROL_WINDOW),
                         &CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)});
  ASSERT_TRUE(FindResourceData(IDD_CONTROL_WINDOW, MAKEINTRESOURCEA(RT_LIST_DATA),
                               MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data, size));
  std::map<int, std::vector<std::string>> lists;
  Reader in(data, size);
  // A record is a control id, a message, a byte count and the text with its terminator, without
  // padding: "COM1" has count 5 and takes 2 + 2 + 4 + 5 = 13 bytes. Id zero ends the data, but so
  // does a failed take, hence the check of failed() after the loop.
  for (WORD id = in.Take<WORD>(); id != 0 && !in.failed(); id = in.Take<WORD>()) {
    EXPECT_EQ(in.Take<WORD>(), LIST_DATA_ADD_STRING) << "the add-string message";
    const DWORD length = in.Take<DWORD>();
    std::string text;
    for (DWORD i = 0; i < length; ++i) text += static_cast<char>(in.Take<BYTE>());
    // Must stop the test here, because back() and pop_back() need at least one character.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    lists[id].push_back(text);
  }
  ASSERT_FALSE(in.failed());

  const DialogTemplate* expected = zelcam::res::FindDialogTemplate(IDD_CONTROL_WINDOW);
  // Only controls that have items get an entry, just as the resource has records only for items.
  // Order counts within a list, not between lists.
  std::map<int, std::vector<std::string>> expectedLists;
  for (size_t i = 0; i < expected->controlCount; ++i)
    for (size_t item = 0; item < expected->controls[i].itemCount; ++item)
      expectedLists[expected->controls[i].id].push_back(expected->controls[i].items[item]);
  EXPECT_EQ(lists, expectedLists);
  // A fixed number, so that an item lost from both the template and the resource is still noticed.
  EXPECT_EQ(lists[IDC_PORT].size(), 4u);
}

TEST(IconResources, EveryIconTheWindowsShowIsThere) {
  // Expects rather than asserts, so that one run names every missing icon.
  for (int id : {IDR_MAINFRAME, IDI_NOT_CONNECTED, IDI_CONNECTED})
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)), nullptr) << id;
}

}  // namespace
