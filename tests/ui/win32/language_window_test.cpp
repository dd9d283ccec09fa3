// The Win32 window in the language Windows' own resource loading picks:
// CTest runs these once under a Chinese locale and once under an English
// one (ZELCAM_TEST_LANGUAGE says which). The dialogs come from the
// executable's resources, the names, tips and messages from res/: both must
// be in the user's language, and every text must fit its control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/control_messages.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "support/scripted_camera.h"
#include "support/test_language.h"
#include "support/win32_dialog_driver.h"
#include "ui/win32/resource_language.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/zel camera exampledlg.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <oleacc.h>

namespace {

using zelcam::res::Language;
using zelcam::testing::TextOf;
using zelcam::win32::Utf8ToWide;

std::wstring Expected(int stringId) {
  return Utf8ToWide(zelcam::res::LoadResourceString(stringId, zelcam::testing::ExpectedLanguage()));
}

// What a screen reader reads as the control's name.
std::wstring AccessibleNameOf(HWND control) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible))))
    return L"<none>";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  std::wstring name;
  if (accessible->get_accName(self, &text) == S_OK && text != nullptr) name = text;
  SysFreeString(text);
  accessible->Release();
  return name;
}

// The room Windows gives a control's text, as its controls draw it: a push
// button's inside its focus rectangle (three pixels in from the edge, one
// more for the rectangle), a radio's to the right of its round box (12
// pixels at 96 dpi, and one) and half a "0" of space, a group box's title
// and a static text the whole width.
SIZE RoomForText(HWND control, HDC dc) {
  RECT client;
  GetClientRect(control, &client);
  SIZE room{client.right - client.left, client.bottom - client.top};
  wchar_t className[16] = L"";
  GetClassNameW(control, className, 16);
  if (std::wstring(className) != L"Button") return room;
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    room.cx -= 2 * 4;
    room.cy -= 2 * 4;
  } else if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
    SIZE zero{};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    room.cx -= MulDiv(12, GetDeviceCaps(dc, LOGPIXELSX), 96) + 1 + zero.cx / 2;
  } else if (type == BS_GROUPBOX) {
    room.cx -= 2 * 8;  // the title stands in from the frame's corners
  }
  return room;
}

// Every text of dialog's controls fits where it is drawn, in the dialog's
// font at this display's resolution; every control lies inside the dialog.
void ExpectEveryTextFits(HWND dialog) {
  RECT whole;
  GetClientRect(dialog, &whole);
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    RECT placed;
    GetWindowRect(control, &placed);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(placed.left >= whole.left && placed.top >= whole.top && placed.right <= whole.right &&
                placed.bottom <= whole.bottom)
        << "control " << GetDlgCtrlID(control) << " leaves the dialog";
    const std::wstring text = TextOf(control);
    wchar_t className[16] = L"";
    GetClassNameW(control, className, 16);
    if (text.empty() || std::wstring(className) == L"Edit" || std::wstring(className) == L"ComboBox") continue;
    HDC dc = GetDC(control);
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const SIZE room = RoomForText(control, dc);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    EXPECT_LE(extent.cx, room.cx) << zelcam::win32::WideToUtf8(text) << " (control " << GetDlgCtrlID(control) << ")";
    EXPECT_LE(extent.cy, room.cy) << zelcam::win32::WideToUtf8(text) << " (control " << GetDlgCtrlID(control) << ")";
  }
}

BOOL CALLBACK FindTips(HWND candidate, LPARAM found) {
  wchar_t className[32] = L"";
  GetClassNameW(candidate, className, 32);
  if (std::wstring(className) != L"tooltips_class32") return TRUE;
  *reinterpret_cast<HWND*>(found) = candidate;
  return FALSE;
}

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class Win32Language : public ::testing::Test, protected zelcam::testing::DialogDriver {
 protected:
  void SetUp() override {
    camera = std::make_unique<zelcam::testing::ScriptedCamera>(log);
    driver = std::make_unique<zelcam::CameraDriver>(camera->MakeLoader(loaderLog), "scripted");
    dlg = std::make_unique<CameraExampleDlg>(*driver);
    dlg->setMessagePresenter([this](const std::wstring& text) { messages.push_back(text); });
    ASSERT_NE(dlg->Create(), nullptr);
    window = dlg->window();
    ShowWindow(window, SW_SHOW);
    Pump();
  }
  void TearDown() override {
    dlg.reset();
    driver.reset();
    camera.reset();
    zelcam::res::SetCurrentLanguage(Language::Chinese);
  }
  void Type(int id, const wchar_t* text) {
    SetWindowTextW(Control(id), text);
    Pump();
  }
  void Connect() {
    SendMessageW(Control(IDC_PORT), CB_SETCURSEL, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_PORT, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(IDC_PORT)));
    Pump();
  }

  zelcam::testing::EventLog log;
  std::unique_ptr<zelcam::testing::ScriptedCamera> camera;
  zelcam::testing::LoaderLog loaderLog;
  std::unique_ptr<zelcam::CameraDriver> driver;
  std::unique_ptr<CameraExampleDlg> dlg;
  std::vector<std::wstring> messages;
};

// The dialog Windows loaded, the system-menu item, the names, the tips and
// the camera control's texts are all of the run's language.
TEST_F(Win32Language, EveryTextIsInTheUsersLanguage) {
  const Language expected = zelcam::testing::ExpectedLanguage();
  EXPECT_EQ(zelcam::win32::ResourceLanguage(GetModuleHandleW(nullptr)), expected);
  EXPECT_EQ(zelcam::res::CurrentLanguage(), expected);

  const zelcam::res::DialogTemplate* layout = zelcam::res::FindDialogTemplate(IDD_CONTROL_WINDOW);
  ASSERT_NE(layout, nullptr);
  HWND control = GetWindow(window, GW_CHILD);
  for (std::size_t i = 0; i < layout->controlCount; ++i, control = GetWindow(control, GW_HWNDNEXT)) {
    ASSERT_NE(control, nullptr);
    if (layout->controls[i].textId == 0) continue;
    EXPECT_EQ(TextOf(control), Utf8ToWide(zelcam::res::ControlText(layout->controls[i], expected))) << i;
  }
  HMENU menu = GetSystemMenu(window, FALSE);
  wchar_t item[128] = L"";
  GetMenuStringW(menu, GetMenuItemCount(menu) - 1, item, 128, MF_BYPOSITION);
  EXPECT_EQ(item, Expected(IDS_ABOUTBOX));

  EXPECT_EQ(AccessibleNameOf(Control(IDC_APPLY_EXPOSURE)), Expected(IDS_APPLY_EXPOSURE_NAME));
  EXPECT_EQ(AccessibleNameOf(Control(IDC_STATUS_ICON)), Expected(IDS_NOT_CONNECTED_NAME));
  EXPECT_EQ(AccessibleNameOf(Control(IDC_MODE_CONTINUOUS)),
            Expected(IDS_WORK_MODE_GROUP) + Expected(IDS_GROUP_SEPARATOR) + Expected(IDS_MODE_CONTINUOUS));

  // The tips are made when the mouse first comes over the window.
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Control(IDC_GAIN)),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  HWND tips = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindTips, reinterpret_cast<LPARAM>(&tips));
  ASSERT_NE(tips, nullptr);
  wchar_t tip[512] = L"";
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(Control(IDC_GAIN));
  tool.lpszText = tip;
  SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(tip, Expected(IDS_GAIN_TIP));

  Connect();
  Click(IDC_CLOSE_CAMERA);
  EXPECT_EQ(TextOf(Control(IDC_STATUS_TEXT)), Expected(IDS_NOT_CONNECTED));
  Type(IDC_GAIN, L"x");
  Click(IDC_APPLY_GAIN);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Expected(IDS_ENTER_WHOLE_NUMBER));
}

TEST_F(Win32Language, EveryTextFits) {
  // The status line with the longest text the panel puts there itself.
  Connect();
  Click(IDC_CLOSE_CAMERA);
  ASSERT_FALSE(TextOf(Control(IDC_STATUS_TEXT)).empty());
  ExpectEveryTextFits(window);
  HWND about = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), window,
                                  &PlainDialog, 0);
  ASSERT_NE(about, nullptr);
  ExpectEveryTextFits(about);
  DestroyWindow(about);
}

// Under English, the words themselves.
TEST_F(Win32Language, EnglishWindowShowsEnglish) {
  if (zelcam::testing::ExpectedLanguage() != Language::English)
    GTEST_SKIP() << "for the run under the English locale";
  EXPECT_EQ(TextOf(window), L"Zel Camera Example");
  EXPECT_EQ(TextOf(Control(IDC_APPLY_GAIN)), L"Apply");
  EXPECT_EQ(TextOf(Control(IDC_MODE_EDGE_TRIGGER)), L"Edge trigger");
  EXPECT_EQ(TextOf(Control(IDC_FACTORY)), L"Factory reset");
  EXPECT_EQ(AccessibleNameOf(Control(IDC_PORT)), L"Connection port");
  EXPECT_EQ(AccessibleNameOf(Control(IDC_MODE_CONTINUOUS)), L"Work mode: Free run");
  Connect();
  EXPECT_EQ(AccessibleNameOf(Control(IDC_STATUS_TEXT)), L"Camera status: ZC-1000");
  camera->setResults[zelcam::PARAM_GAIN] = 0;
  Type(IDC_GAIN, L"200");
  Click(IDC_APPLY_GAIN);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(L"Setting the gain failed.\nThe camera driver reported the failure with error code 4660 "
                              L"(hexadecimal 0x00001234).",
                              0),
            0u)
      << zelcam::win32::WideToUtf8(messages[0]);
  HWND about = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), window,
                                  &PlainDialog, 0);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(TextOf(about), L"About Zel Camera Example");
  EXPECT_EQ(TextOf(GetDlgItem(about, IDOK)), L"OK");
  DestroyWindow(about);
}

}  // namespace
