// The Win32 control window, driven in this process through real window
// messages against the scripted camera library. Runs under Wine with an X
// display (Xvfb), or on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "support/build_tree.h"
#include "support/scripted_camera.h"
#include "support/win32_dialog_driver.h"
#include "ui/win32/dpi_scaling.h"
#include "ui/win32/minimized_icon.h"
#include "ui/win32/whole_number.h"
#include "ui/win32/zel camera exampledlg.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <oleacc.h>
#include <psapi.h>

namespace {

using zelcam::CameraDriver;
using zelcam::testing::EventLog;
using zelcam::testing::LoaderLog;
using zelcam::testing::MakeRecord;
using zelcam::testing::DialogDriver;
using zelcam::testing::ScriptedCamera;
using zelcam::testing::TextOf;
using zelcam::testing::Watcher;

HICON ResourceIcon(int id) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED));
}

// What an icon shows: its size and its colour and mask pixels.
struct IconImage {
  int width = 0, height = 0;
  std::vector<uint32_t> colour, mask;
  bool operator==(const IconImage& other) const {
    return width == other.width && height == other.height && colour == other.colour && mask == other.mask;
  }
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const IconImage& image) {
  return out << image.width << "x" << image.height << " icon";
}

std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return pixels;
}

IconImage ImageOf(HICON icon) {
  IconImage image;
  ICONINFO info = {};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return image;
  BITMAP colour = {};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  image.width = colour.bmWidth;
  image.height = colour.bmHeight;
  image.colour = BitmapPixels(info.hbmColor, colour.bmWidth, colour.bmHeight);
  image.mask = BitmapPixels(info.hbmMask, colour.bmWidth, colour.bmHeight);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return image;
}

// Icon id of this executable as Windows draws it at size.
IconImage ResourceImage(int id, int size) {
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
  IconImage image = ImageOf(icon);
  if (icon != nullptr) DestroyIcon(icon);
  return image;
}

HCURSOR SystemCursor(int id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }

class Win32Window : public ::testing::Test, protected DialogDriver {
 protected:
  void SetUp() override {
    camera = std::make_unique<ScriptedCamera>(log);
    driver = std::make_unique<CameraDriver>(camera->MakeLoader(loaderLog), "scripted");
    dlg = std::make_unique<CameraExampleDlg>(*driver);
    dlg->setMessagePresenter([this](const std::wstring& text) {
      messages.push_back(text);
      cursorsDuringMessages.push_back(GetCursor());
    });
    ASSERT_NE(dlg->Create(), nullptr);
    window = dlg->window();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    Pump();
  }
  void TearDown() override {
    dlg.reset();
    driver.reset();
    camera.reset();
  }

  void Type(int id, const std::wstring& text) {
    Focus(id);
    SendMessageW(Control(id), EM_SETSEL, 0, -1);
    Key(VK_DELETE);
    for (wchar_t c : text) PostMessageW(GetFocus(), WM_CHAR, c, 1);
    Pump();
  }
  // The status icon shows icon id, at the size of the system's icons.
  bool IconShows(int id) const {
    const IconImage shown = ImageOf(reinterpret_cast<HICON>(SendMessageW(Control(IDC_STATUS_ICON), STM_GETICON, 0, 0)));
    return shown.width == GetSystemMetrics(SM_CXICON) && shown == ResourceImage(id, shown.width);
  }
  bool Logged(const std::string& event) const {
    return std::find(log.begin(), log.end(), event) != log.end();
  }
  std::vector<std::string> Sets(int id) const {
    const std::string prefix = "Set(" + std::to_string(id) + ",";
    std::vector<std::string> sets;
    std::copy_if(log.begin(), log.end(), std::back_inserter(sets),
                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return sets;
  }
  bool Ended() const { return !IsWindow(window); }
  // Every control the user works with takes input, connected or not: the
  // panel greys nothing out.
  void ExpectEveryControlEnabled(const char* when) const {
    for (int id : {IDC_PORT, IDC_EXPOSURE, IDC_APPLY_EXPOSURE, IDC_FRAME_RATE, IDC_MODE_CONTINUOUS,
                   IDC_MODE_EDGE_TRIGGER, IDC_GAIN, IDC_APPLY_GAIN, IDC_CLOSE_CAMERA, IDC_STORE,
                   IDC_FACTORY, IDC_STATUS_TEXT})
      EXPECT_TRUE(IsWindowEnabled(Control(id))) << when << ": " << id;
  }

  EventLog log;
  std::unique_ptr<ScriptedCamera> camera;
  LoaderLog loaderLog;
  std::unique_ptr<CameraDriver> driver;
  std::unique_ptr<CameraExampleDlg> dlg;
  std::vector<std::wstring> messages;
  std::vector<HCURSOR> cursorsDuringMessages;
};

TEST_F(Win32Window, StartState) {
  EXPECT_EQ(TextOf(window), L"Zel Camera Example");
  EXPECT_EQ(Selection(IDC_PORT), -1);
  EXPECT_EQ(Selection(IDC_FRAME_RATE), -1);
  EXPECT_FALSE(Checked(IDC_MODE_CONTINUOUS));
  EXPECT_FALSE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"0");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"0");
  EXPECT_EQ(TextOf(Control(IDC_STATUS_TEXT)), L"");
  EXPECT_TRUE(IconShows(IDI_NOT_CONNECTED));
  EXPECT_EQ(GetFocus(), Control(IDC_PORT));
  EXPECT_TRUE(log.empty());
  EXPECT_NE(dlg->control().paramBlock(), nullptr);
  // The lists' items, from the dialog's data, in template order.
  const std::vector<std::wstring> ports = {L"COM1", L"COM2", L"COM3", L"COM4"};
  const std::vector<std::wstring> rates = {L"20", L"25", L"30", L"40", L"50", L"60", L"65", L"70"};
  for (const auto& [id, items] : {std::pair{IDC_PORT, ports}, std::pair{IDC_FRAME_RATE, rates}}) {
    ASSERT_EQ(SendMessageW(Control(id), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      wchar_t text[16] = L"";
      SendMessageW(Control(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(text, items[i]) << id << " item " << i;
    }
  }
  ExpectEveryControlEnabled("at start");
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), dlg->appIcon());
  // The small icon is the application icon's own small image, not the big
  // one shrunk, nor another icon.
  const HICON small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  const int smallSize = GetSystemMetrics(SM_CXSMICON);
  EXPECT_EQ(ImageOf(small), ResourceImage(IDR_MAINFRAME, smallSize));
  EXPECT_EQ(ImageOf(small).width, smallSize);
  EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST_F(Win32Window, SystemMenuEndsWithTheAboutItem) {
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
  wchar_t text[128] = L"";
  GetMenuStringW(menu, count - 1, text, 128, MF_BYPOSITION);
  EXPECT_STREQ(text, L"关于 Zel Camera Example(&A)...");
  MENUITEMINFOW separator = {};
  separator.cbSize = sizeof separator;
  separator.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
  EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
}

TEST_F(Win32Window, WholeSession) {
  ChoosePort(1);  // COM1, then COM2
  EXPECT_TRUE(Logged("Open(COM1,typeCode=-1)"));
  EXPECT_TRUE(Logged("Open(COM2,typeCode=-1)"));
  EXPECT_EQ(TextOf(Control(IDC_STATUS_TEXT)), L"ZC-1000");
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"100");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"1000");
  EXPECT_TRUE(Checked(IDC_MODE_CONTINUOUS));
  EXPECT_EQ(SelectedText(IDC_FRAME_RATE), L"30");
  EXPECT_TRUE(IconShows(IDI_CONNECTED));
  EXPECT_EQ(GetCursor(), SystemCursor(32512));
  ExpectEveryControlEnabled("connected");

  Click(IDC_MODE_EDGE_TRIGGER);
  EXPECT_TRUE(Logged("Set(2,2,0)"));
  EXPECT_TRUE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_FALSE(Checked(IDC_MODE_CONTINUOUS));

  Type(IDC_EXPOSURE, L"2000");
  Click(IDC_APPLY_EXPOSURE);
  EXPECT_TRUE(Logged("Set(9,500,0)"));

  Focus(IDC_FRAME_RATE);
  Key(VK_DOWN);
  EXPECT_TRUE(Logged("Set(14,3,0)"));

  Type(IDC_GAIN, L"300");
  Click(IDC_APPLY_GAIN);
  EXPECT_TRUE(Logged("Set(1,300,0)"));

  camera->factory = MakeRecord(7, 2, 600, 5);
  Click(IDC_FACTORY);
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"7");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"2400");
  EXPECT_TRUE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_EQ(SelectedText(IDC_FRAME_RATE), L"60");

  Click(IDC_STORE);
  EXPECT_TRUE(Logged("Memorize"));

  Click(IDC_CLOSE_CAMERA);
  EXPECT_TRUE(Logged("Close"));
  EXPECT_TRUE(IconShows(IDI_NOT_CONNECTED));
  EXPECT_EQ(TextOf(Control(IDC_STATUS_TEXT)), L"未打开或无设备连接");
  EXPECT_FALSE(Checked(IDC_MODE_CONTINUOUS));
  EXPECT_FALSE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_EQ(Selection(IDC_FRAME_RATE), -1);
  // The port list keeps its choice.
  EXPECT_EQ(SelectedText(IDC_PORT), L"COM2");
  ExpectEveryControlEnabled("closed");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(GetCursor(), SystemCursor(32512));
}

TEST_F(Win32Window, ProgramSelectionsFireNothing) {
  ChoosePort(0);
  // The read selected a frame rate; that selection sent nothing.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& e) { return e.rfind("Set(", 0) == 0; }),
            0);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("Open(COM1,typeCode=-1)")), 1);
}

// The list opened, two steps down with the arrow keys, Enter: each step is
// a change of selection and sends its rate at once; Enter only closes the
// list (it neither sends again nor ends the window).
TEST_F(Win32Window, DroppedFrameRateListSendsEachStep) {
  ChoosePort(0);
  ASSERT_EQ(SelectedText(IDC_FRAME_RATE), L"30");
  log.clear();
  Focus(IDC_FRAME_RATE);
  SendMessageW(Control(IDC_FRAME_RATE), CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  ASSERT_TRUE(SendMessageW(Control(IDC_FRAME_RATE), CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_DOWN);
  EXPECT_EQ(Sets(zelcam::PARAM_FRAME_RATE), std::vector<std::string>{"Set(14,3,0)"});
  Key(VK_DOWN);
  EXPECT_EQ(Sets(zelcam::PARAM_FRAME_RATE), (std::vector<std::string>{"Set(14,3,0)", "Set(14,4,0)"}));
  Key(VK_RETURN);
  EXPECT_FALSE(SendMessageW(Control(IDC_FRAME_RATE), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Sets(zelcam::PARAM_FRAME_RATE), (std::vector<std::string>{"Set(14,3,0)", "Set(14,4,0)"}));
  EXPECT_EQ(SelectedText(IDC_FRAME_RATE), L"50");
  EXPECT_FALSE(Ended());
}

struct TypedRate {
  const char* name;
  const wchar_t* text;
  UINT finish;  // a key, or 0 for a click on the store button
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const TypedRate& c) { return out << c.name; }

class Win32TypedFrameRate : public Win32Window, public ::testing::WithParamInterface<TypedRate> {};

TEST_P(Win32TypedFrameRate, FiresNothing) {
  ChoosePort(0);
  ASSERT_EQ(SelectedText(IDC_FRAME_RATE), L"30");
  log.clear();
  Focus(IDC_FRAME_RATE);
  for (const wchar_t* c = GetParam().text; *c != 0; ++c) PostMessageW(GetFocus(), WM_CHAR, *c, 1);
  Pump();
  if (GetParam().finish != 0) {
    Key(GetParam().finish);
  } else {
    Click(IDC_STORE);
    EXPECT_TRUE(Logged("Memorize"));
  }
  // Typing is no choice from the list: nothing is sent.
  EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                           [](const std::string& e) { return e.rfind("Set(14,", 0) == 0; }));
  EXPECT_FALSE(Logged("Range"));
  EXPECT_EQ(SendMessageW(Control(IDC_FRAME_RATE), CB_GETCOUNT, 0, 0), 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32TypedFrameRate,
                         ::testing::Values(TypedRate{"ItemThenTab", L"60", VK_TAB},
                                           TypedRate{"ItemThenAButton", L"25", 0},
                                           TypedRate{"NoItemThenTab", L"45", VK_TAB}),
                         [](const ::testing::TestParamInfo<TypedRate>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Win32Window, RadioClickFiresWhenAlreadyMarked) {
  ChoosePort(0);
  ASSERT_TRUE(Checked(IDC_MODE_CONTINUOUS));
  log.clear();
  Click(IDC_MODE_CONTINUOUS);
  EXPECT_TRUE(Logged("Set(2,1,0)"));
}

class Win32BadEntry : public Win32Window, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(Win32BadEntry, PromptsFocusesAndStopsTheCopy) {
  ChoosePort(0);
  Type(IDC_EXPOSURE, L"777");
  Type(IDC_GAIN, GetParam());
  log.clear();
  Click(IDC_APPLY_GAIN);
  EXPECT_EQ(messages, std::vector<std::wstring>{L"请输入一个整数。"});
  // The prompt waits for the user, under the arrow, though the action that
  // read the field had shown the wait cursor.
  EXPECT_EQ(cursorsDuringMessages, std::vector<HCURSOR>{SystemCursor(32512)});
  EXPECT_EQ(GetFocus(), Control(IDC_GAIN));
  // Selected whole, so that typing replaces it.
  DWORD start = 99, end = 99;
  SendMessageW(Control(IDC_GAIN), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(Control(IDC_GAIN))));
  EXPECT_EQ(dlg->display().gain, 100);         // the previous value
  EXPECT_EQ(dlg->display().exposureUs, 1000);  // the copy stopped at the gain
  EXPECT_TRUE(Logged("Set(1,100,0)"));         // and the action went on
}

INSTANTIATE_TEST_SUITE_P(Texts, Win32BadEntry,
                         ::testing::Values(L"", L"   ", L"abc", L"12x", L"1.5", L"99999999999",
                                           L"0x10"));

TEST(WholeNumber, TakesBlanksAndASignWithin32Bits) {
  const struct {
    const wchar_t* text;
    bool ok;
    int32_t value;
  } cases[] = {{L"42", true, 42},          {L" 42 ", true, 42},
               {L"+5", true, 5},           {L"-7", true, -7},
               {L"2147483647", true, INT32_MAX}, {L"-2147483648", true, INT32_MIN},
               {L"2147483648", false, 0},  {L"-2147483649", false, 0},
               {L"- 5", false, 0},         {L"+", false, 0},
               {L"4 2", false, 0}};
  for (const auto& c : cases) {
    int32_t value = -99;
    EXPECT_EQ(zelcam::win32::ParseWholeNumber(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

TEST_F(Win32Window, AboutBoxFromTheSystemMenu) {
  std::wstring caption, version;
  bool closed = false;
  {
    Watcher watcher(window, [&](HWND about) {
      caption = TextOf(about);
      for (HWND child = GetWindow(about, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (TextOf(child).rfind(L"Zel Camera Example", 0) == 0) version = TextOf(child);
      SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
      closed = true;
      return true;
    });
    // The low four bits are the system's own; the command is 16 without them.
    SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX | 0x3, 0);
    EXPECT_TRUE(watcher.done());
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(caption, L"关于 Zel Camera Example");
  EXPECT_EQ(version, L"Zel Camera Example 1.0 版");
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(messages.empty());
}

struct AboutEnd {
  const char* name;
  std::function<void(HWND about)> end;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const AboutEnd& c) { return out << c.name; }

class Win32AboutBox : public Win32Window, public ::testing::WithParamInterface<AboutEnd> {};

// The box belongs to the panel, which takes no input while it is up, and
// each of the usual ways ends it.
TEST_P(Win32AboutBox, IsOwnedByThePanelAndEnds) {
  int ticks = 0;
  HWND owner = nullptr;
  bool panelEnabled = true;
  bool stayed = false;
  {
    Watcher watcher(window, [&](HWND about) {
      if (++ticks == 1) {
        owner = GetWindow(about, GW_OWNER);
        panelEnabled = IsWindowEnabled(window) != FALSE;
        GetParam().end(about);
        return false;  // looked at again on the next ticks, should it stay
      }
      if (ticks < 10) return false;
      stayed = true;
      EndDialog(about, IDABORT);
      return true;
    });
    SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  }
  EXPECT_EQ(owner, window);
  EXPECT_FALSE(panelEnabled) << "the panel took input while the box was up";
  EXPECT_FALSE(stayed) << "the box did not end";
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(Ended());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Win32AboutBox,
    ::testing::Values(
        AboutEnd{"ItsButton", [](HWND about) { PostMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0); }},
        AboutEnd{"Escape",
                 [](HWND) {
                   PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
                   PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
                 }},
        AboutEnd{"ItsCloseBox", [](HWND about) { PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<AboutEnd>& info) { return std::string(info.param.name); });

TEST_F(Win32Window, OtherSystemCommandsGoToTheDefault) {
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_TRUE(IsIconic(window));
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(Ended());
}

TEST_F(Win32Window, EscapeEndsWithTheCameraStillOpen) {
  ChoosePort(0);
  Key(VK_ESCAPE);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(dlg->result(), IDCANCEL);
  EXPECT_EQ(dlg->control().paramBlock(), nullptr);
  EXPECT_NE(dlg->control().cameraHandle(), nullptr);
  EXPECT_FALSE(Logged("Close"));
}

TEST_F(Win32Window, CloseBoxEndsLikeEscape) {
  ChoosePort(0);
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_TRUE(Ended());
  EXPECT_EQ(dlg->result(), IDCANCEL);
  EXPECT_EQ(dlg->control().paramBlock(), nullptr);
  EXPECT_NE(dlg->control().cameraHandle(), nullptr);
}

TEST_F(Win32Window, EnterOnAFocusedButtonClicksIt) {
  ChoosePort(0);
  log.clear();
  Focus(IDC_STORE);
  Key(VK_RETURN);
  EXPECT_TRUE(Logged("Memorize"));
  EXPECT_FALSE(Ended());
}

TEST_F(Win32Window, EnterReadsTheFieldsAndEnds) {
  Type(IDC_GAIN, L"55");
  Key(VK_RETURN);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(dlg->result(), IDOK);
  EXPECT_EQ(dlg->display().gain, 55);
  // The accept path does not end the control.
  EXPECT_NE(dlg->control().paramBlock(), nullptr);
}

TEST_F(Win32Window, EnterWithABadEntryStaysOpen) {
  Type(IDC_EXPOSURE, L"fast");
  Key(VK_RETURN);
  EXPECT_FALSE(Ended());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(GetFocus(), Control(IDC_EXPOSURE));
}

TEST_F(Win32Window, MinimizedIconFollowsTheConnection) {
  ChoosePort(0);
  camera->setResults[zelcam::PARAM_FACTORY] = 0;
  Click(IDC_FACTORY);  // refused: no longer connected, the icon not yet told
  ASSERT_EQ(dlg->control().connected(), 0);
  EXPECT_TRUE(IconShows(IDI_CONNECTED));
  ShowWindow(window, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(window));
  EXPECT_TRUE(IconShows(IDI_NOT_CONNECTED)) << "on minimizing";
  // And on a paint while minimized.
  SendMessageW(Control(IDC_STATUS_ICON), STM_SETICON,
               reinterpret_cast<WPARAM>(ResourceIcon(IDI_CONNECTED)), 0);
  InvalidateRect(window, nullptr, TRUE);
  SendMessageW(window, WM_PAINT, 0, 0);
  EXPECT_TRUE(IconShows(IDI_NOT_CONNECTED)) << "on a paint";
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)), dlg->appIcon());
}

TEST(MinimizedIcon, IsCentredWithTheOddPixelRightAndBelow) {
  const struct {
    int width, height, iconWidth, iconHeight, x, y;
  } cases[] = {{36, 36, 32, 32, 2, 2}, {37, 38, 32, 32, 3, 3}, {160, 28, 32, 32, 64, -1},
               {32, 32, 32, 32, 0, 0}, {33, 16, 16, 16, 9, 0}};
  for (const auto& c : cases) {
    const auto at = zelcam::win32::MinimizedIconOrigin(c.width, c.height, c.iconWidth, c.iconHeight);
    EXPECT_EQ(at.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(at.y, c.y) << c.width << "x" << c.height;
  }
}

// A bitmap to paint on, read back pixel by pixel.
class PaintedBitmap {
 public:
  PaintedBitmap(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, magenta);
    DeleteObject(magenta);
  }
  ~PaintedBitmap() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  PaintedBitmap(const PaintedBitmap&) = delete;
  PaintedBitmap& operator=(const PaintedBitmap&) = delete;
  HDC dc() const { return dc_; }
  uint32_t At(int x, int y) const {
    GdiFlush();
    return pixels_[y * width_ + x];
  }
  // The smallest rectangle holding every pixel that differs from other's.
  RECT DifferenceFrom(const PaintedBitmap& other) const {
    RECT box{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != other.At(x, y)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* pixels_ = nullptr;
};

// What the minimized window paints over its erased background: the
// application icon at full size, centred, the odd pixel right and below
// (61 x 50 leaves 15 left and 9 above a 32-pixel icon).
TEST_F(Win32Window, MinimizedPaintingCentresTheApplicationIcon) {
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  ASSERT_EQ(GetSystemMetrics(SM_CYICON), 32);
  const RECT client{0, 0, 61, 50};
  PaintedBitmap erased(61, 50), painted(61, 50), iconAlone(61, 50), erasedAlone(61, 50);
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(erased.dc()), 0);
  zelcam::win32::PaintMinimizedIcon(window, painted.dc(), client, dlg->appIcon());
  // Where the icon's own pixels lie when it is drawn at the corner.
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(erasedAlone.dc()), 0);
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(iconAlone.dc()), 0);
  DrawIcon(iconAlone.dc(), 0, 0, dlg->appIcon());
  const RECT own = iconAlone.DifferenceFrom(erasedAlone);
  ASSERT_LT(own.left, own.right) << "the icon draws nothing";
  const RECT drawn = painted.DifferenceFrom(erased);
  EXPECT_EQ(drawn.left, own.left + 15);
  EXPECT_EQ(drawn.top, own.top + 9);
  EXPECT_EQ(drawn.right, own.right + 15);
  EXPECT_EQ(drawn.bottom, own.bottom + 9);
  for (int y = own.top; y < own.bottom; ++y)
    for (int x = own.left; x < own.right; ++x)
      ASSERT_EQ(painted.At(x + 15, y + 9), iconAlone.At(x, y)) << x << "," << y;
}

// A box waits for the user, not for the camera: the arrow while it is up,
// as in the Qt window.
TEST_F(Win32Window, DriverRefusalShowsTheBoxUnderTheArrow) {
  ChoosePort(0);
  camera->setResults[zelcam::PARAM_GAIN] = 0;
  Type(IDC_GAIN, L"200");
  Click(IDC_APPLY_GAIN);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(L"设置增益失败"), std::wstring::npos);
  EXPECT_EQ(cursorsDuringMessages[0], SystemCursor(32512));
  EXPECT_EQ(GetCursor(), SystemCursor(32512));
}

// Under a Chinese locale (code page 936), as the Windows tests run.
TEST_F(Win32Window, GbkTypeNameShowsInChinese) {
  camera->typeName = "ZC-\xC9\xE3\xCF\xF1\xBB\xFA";
  ChoosePort(0);
  EXPECT_EQ(TextOf(Control(IDC_STATUS_TEXT)), L"ZC-摄像机");
}

// The real box: one button, the window's caption, the text as given.
TEST(Win32MessageBox, HasOneButtonAndTheWindowsCaption) {
  EventLog log;
  ScriptedCamera camera(log);
  LoaderLog loaderLog;
  CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");
  CameraExampleDlg dlg(driver);
  ASSERT_NE(dlg.Create(), nullptr);
  std::wstring caption, text;
  int buttons = 0;
  Watcher watcher(dlg.window(), [&](HWND box) {
    caption = TextOf(box);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[16] = L"";
      GetClassNameW(child, className, 16);
      if (std::wstring(className) == L"Button") ++buttons;
      if (TextOf(child).find(L"整数") != std::wstring::npos) text = TextOf(child);
    }
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  dlg.ShowMessage("请输入一个整数。");
  EXPECT_TRUE(watcher.done());
  EXPECT_EQ(caption, L"Zel Camera Example");
  EXPECT_EQ(text, L"请输入一个整数。");
  EXPECT_EQ(buttons, 1);
}

}  // namespace

namespace {

struct FoundWindow {
  DWORD process;
  HWND window;
};

BOOL CALLBACK FindProcessDialog(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<FoundWindow*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == found->process && TextOf(window) == L"Zel Camera Example" && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

// The files of the modules a process has loaded, in lower case.
std::vector<std::wstring> ProcessModules(HANDLE process) {
  std::vector<HMODULE> modules(512);
  DWORD needed = 0;
  std::vector<std::wstring> files;
  if (!EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
    return files;
  modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (HMODULE module : modules) {
    wchar_t file[MAX_PATH] = L"";
    if (GetModuleFileNameExW(process, module, file, MAX_PATH) == 0) continue;
    std::wstring name = file;
    for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
    files.push_back(name);
  }
  return files;
}

// The common controls 6.0: the side-by-side assembly's comctl32.dll, not
// the system folder's (version 5).
bool IsCommonControls6(const std::wstring& file) {
  return file.find(L"\\winsxs\\") != std::wstring::npos &&
         file.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0.") != std::wstring::npos &&
         file.size() >= 13 && file.compare(file.size() - 13, 13, L"\\comctl32.dll") == 0;
}

// The program itself: it starts on the control window, with no camera
// opened, and ends when the window is closed.
TEST(Win32Program, StartsOnTheWindowAndEndsWithIt) {
  std::wstring command = L"\"" + zelcam::testing::build_tree::Wide(zelcam::testing::build_tree::kPanelExecutable) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << GetLastError();
  FoundWindow found{process.dwProcessId, nullptr};
  for (int i = 0; i < 200 && found.window == nullptr; ++i) {
    Sleep(50);
    EnumWindows(&FindProcessDialog, reinterpret_cast<LPARAM>(&found));
  }
  ASSERT_NE(found.window, nullptr) << "no window from the program";
  EXPECT_TRUE(GetDlgItem(found.window, IDC_PORT) != nullptr);
  // Its manifest made it take the common controls 6.
  const std::vector<std::wstring> modules = ProcessModules(process.hProcess);
  EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), IsCommonControls6)) << "no comctl32 6.0 in the program";
  PostMessageW(found.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

namespace {

// What a screen reader reads of a control through Active Accessibility.
struct AccessibleRead {
  bool found = false;
  std::wstring name, description;
  LONG role = 0;
};

AccessibleRead ReadAccessible(HWND control) {
  AccessibleRead read;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible))) ||
      accessible == nullptr)
    return read;
  read.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (accessible->get_accName(self, &text) == S_OK && text != nullptr) read.name = text;
  SysFreeString(text);
  text = nullptr;
  if (accessible->get_accDescription(self, &text) == S_OK && text != nullptr) read.description = text;
  SysFreeString(text);
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) read.role = role.lVal;
  accessible->Release();
  return read;
}

// The role the system's own accessible object for the control gives.
LONG SystemRole(HWND control) {
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&standard))))
    return -1;
  VARIANT self, role;
  VariantInit(&self);
  VariantInit(&role);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const LONG result = SUCCEEDED(standard->get_accRole(self, &role)) && role.vt == VT_I4 ? role.lVal : -1;
  standard->Release();
  return result;
}

const wchar_t kGainTip[] = L"增益：0 到 1023 之间的整数。按“修改”发送到摄像机。";
const wchar_t kExposureTip[] =
    L"曝光时间（微秒）：摄像机把它保持在当前工作模式和帧频允许的范围内，并取整到整行。按“修改”发送到摄像机。";

TEST_F(Win32Window, ScreenReaderNamesEveryControl) {
  const struct {
    int id;
    std::wstring name;
    std::wstring description;
  } cases[] = {
      {IDC_PORT, L"选择连接端口", L""},
      {IDC_EXPOSURE, L"曝光时间（微秒）", kExposureTip},
      {IDC_APPLY_EXPOSURE, L"修改曝光时间", L""},
      {IDC_FRAME_RATE, L"帧频", L""},
      {IDC_MODE_CONTINUOUS, L"工作模式：连续", L""},
      {IDC_MODE_EDGE_TRIGGER, L"工作模式：沿触发", L""},
      {IDC_GAIN, L"增益", kGainTip},
      {IDC_APPLY_GAIN, L"修改增益", L""},
      {IDC_STATUS_ICON, L"未连接", L""},
      {IDC_CLOSE_CAMERA, L"关闭摄像机", L""},
      {IDC_STORE, L"存储到记忆体", L""},
      {IDC_FACTORY, L"恢复出厂设置", L""},
      {IDC_STATUS_TEXT, L"摄像机状态", L""},
  };
  for (const auto& c : cases) {
    const AccessibleRead read = ReadAccessible(Control(c.id));
    ASSERT_TRUE(read.found) << c.id;
    EXPECT_EQ(read.name, c.name) << c.id;
    EXPECT_EQ(read.description, c.description) << c.id;
    // The role stays the system's own (Wine's answers "client" for most).
    EXPECT_EQ(read.role, SystemRole(Control(c.id))) << c.id;
  }
  // The frame-rate box's edit field, where its focus is, says the same.
  COMBOBOXINFO combo = {};
  combo.cbSize = sizeof combo;
  ASSERT_TRUE(GetComboBoxInfo(Control(IDC_FRAME_RATE), &combo));
  EXPECT_EQ(ReadAccessible(combo.hwndItem).name, L"帧频");
  // Nothing visible changes: both buttons still read "修改".
  EXPECT_EQ(TextOf(Control(IDC_APPLY_EXPOSURE)), L"修改");
  EXPECT_EQ(TextOf(Control(IDC_APPLY_GAIN)), L"修改");
}

TEST_F(Win32Window, StatusNamesFollowTheConnection) {
  ChoosePort(0);
  EXPECT_EQ(ReadAccessible(Control(IDC_STATUS_ICON)).name, L"已连接");
  EXPECT_EQ(ReadAccessible(Control(IDC_STATUS_TEXT)).name, L"摄像机状态：ZC-1000");
  EXPECT_EQ(ReadAccessible(Control(IDC_PORT)).name, L"选择连接端口");
  Click(IDC_CLOSE_CAMERA);
  EXPECT_EQ(ReadAccessible(Control(IDC_STATUS_ICON)).name, L"未连接");
  EXPECT_EQ(ReadAccessible(Control(IDC_STATUS_TEXT)).name, L"摄像机状态：未打开或无设备连接");
}

struct ToolTipSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK VisitForToolTips(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<ToolTipSearch*>(context);
  wchar_t className[32] = L"";
  GetClassNameW(window, className, 32);
  if (std::wstring(className) == L"tooltips_class32" && GetWindow(window, GW_OWNER) == search->owner) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindToolTips(HWND owner) {
  ToolTipSearch search{owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &VisitForToolTips, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The tips the Qt window shows on the two fields, from the same strings,
// made when the mouse first comes over the window (the cursor it asks the
// window for), not at start.
TEST_F(Win32Window, GainAndExposureFieldsHaveTheirTipsOnceTheMouseIsOverTheWindow) {
  // A window shown where the pointer rests gets its tips at once: this one
  // is shown again with the pointer away from it.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  TearDown();
  SetUp();
  EXPECT_EQ(FindToolTips(window), nullptr);
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Control(IDC_GAIN)),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  HWND tips = FindToolTips(window);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
  for (const auto& [id, want] : {std::pair{IDC_GAIN, kGainTip}, std::pair{IDC_EXPOSURE, kExposureTip}}) {
    wchar_t text[512] = L"";
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, want) << id;
  }
  // The tips' own subclass of the fields sits over the one that names them.
  EXPECT_EQ(ReadAccessible(Control(IDC_GAIN)).name, L"增益");
}

// The cursor a message box is shown under, and the one the panel asks for
// when the mouse moves over it meanwhile: the arrow, then the wait cursor
// again until the action ends.
TEST_F(Win32Window, BoxUnderTheBusyCursorKeepsTheArrowOverThePanel) {
  HCURSOR shown = nullptr, overPanel = nullptr;
  dlg->setMessagePresenter([&](const std::wstring& text) {
    messages.push_back(text);
    shown = GetCursor();
    SetCursor(SystemCursor(32514));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    overPanel = GetCursor();
  });
  HCURSOR after = nullptr;
  dlg->ShowBusyCursor();
  dlg->ShowMessage("设置增益失败");
  after = GetCursor();
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const HCURSOR afterOverPanel = GetCursor();
  dlg->ShowNormalCursor();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(shown, SystemCursor(32512));
  EXPECT_EQ(overPanel, SystemCursor(32512));
  EXPECT_EQ(after, SystemCursor(32514));
  EXPECT_EQ(afterOverPanel, SystemCursor(32514));
}

// The real box over a busy panel: the mouse over the panel, which the box
// has disabled, shows the arrow.
TEST(Win32MessageBox, ShowsTheArrowOverABusyPanel) {
  EventLog log;
  ScriptedCamera camera(log);
  LoaderLog loaderLog;
  CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");
  CameraExampleDlg dlg(driver);
  ASSERT_NE(dlg.Create(), nullptr);
  HWND panel = dlg.window();
  HCURSOR overPanel = nullptr;
  Watcher watcher(panel, [&](HWND box) {
    SendMessageW(panel, WM_SETCURSOR, reinterpret_cast<WPARAM>(panel), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    overPanel = GetCursor();
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  dlg.ShowBusyCursor();
  dlg.ShowMessage("设置增益失败");
  const HCURSOR after = GetCursor();
  dlg.ShowNormalCursor();
  EXPECT_TRUE(watcher.done());
  EXPECT_EQ(overPanel, SystemCursor(32512));
  EXPECT_EQ(after, SystemCursor(32514));
}

// No tab stop reaches the radios; the arrow keys move through the dialog
// manager's group, which runs from "连续" to "恢复出厂设置": Down from the
// last tab stop reaches "连续" without choosing, and each radio the arrows
// move to after that is chosen and sent at once.
TEST_F(Win32Window, RadiosAreReachedWithTheArrowKeysFromTheLastButton) {
  ChoosePort(0);
  ASSERT_TRUE(Checked(IDC_MODE_CONTINUOUS));
  Focus(IDC_FACTORY);
  log.clear();
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), Control(IDC_MODE_CONTINUOUS));
  EXPECT_TRUE(log.empty());
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), Control(IDC_MODE_EDGE_TRIGGER));
  EXPECT_TRUE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_TRUE(Logged("Set(2,2,0)"));
  log.clear();
  Key(VK_UP);
  EXPECT_TRUE(Checked(IDC_MODE_CONTINUOUS));
  EXPECT_TRUE(Logged("Set(2,1,0)"));
}

}  // namespace

namespace {

// The common controls 6, which the panel's manifest asks for, draw this
// process's windows (it carries the same manifest).
TEST_F(Win32Window, TheCommonControls6DrawTheWindow) {
  wchar_t file[MAX_PATH] = L"";
  HMODULE commonControls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(commonControls, nullptr);
  GetModuleFileNameW(commonControls, file, MAX_PATH);
  std::wstring name = file;
  for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
  EXPECT_TRUE(IsCommonControls6(name)) << name;
  // And every monitor's DPI is the window's own to scale for (Wine 8 makes
  // the manifest's PerMonitorV2 the first version of it).
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window)),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

// A child window's place in its parent's client area.
RECT PlaceInParent(HWND child) {
  RECT at;
  GetWindowRect(child, &at);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&at), 2);
  return at;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

LONG FontHeight(HWND control) {
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

void SendDpiChange(HWND window, UINT dpi, const RECT& suggested) {
  RECT rect = suggested;
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

// Moved to a monitor of 150 % (144 DPI), which Windows tells a window with
// WM_DPICHANGED and Wine never does: the window is laid out again for it,
// still the template's layout, nothing clipped, its font and icons at the
// new size; back on a monitor of 100 % it is as the dialog manager made it.
TEST_F(Win32Window, AMoveToAMonitorOfAnotherDpiLaysTheWindowOutAgain) {
  ASSERT_EQ(zelcam::win32::WindowDpi(window), 96u);
  ChoosePort(0);
  ASSERT_TRUE(IconShows(IDI_CONNECTED));
  RECT before;
  GetWindowRect(window, &before);
  const std::vector<HWND> children = Children(window);
  std::vector<RECT> places;
  for (HWND child : children) places.push_back(PlaceInParent(child));
  RECT client;
  GetClientRect(window, &client);

  // Asked first what size it will take: half again as large.
  SIZE asked = {};
  EXPECT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&asked)));
  EXPECT_NEAR(asked.cx, (before.right - before.left) * 3 / 2, (before.right - before.left) / 10);
  EXPECT_NEAR(asked.cy, (before.bottom - before.top) * 3 / 2, (before.bottom - before.top) / 10);
  const RECT suggested = {before.left + 40, before.top + 30, before.left + 40 + (before.right - before.left) * 3 / 2,
                          before.top + 30 + (before.bottom - before.top) * 3 / 2};
  SendDpiChange(window, 144, suggested);
  Pump();
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_EQ(after.left, suggested.left);
  EXPECT_EQ(after.top, suggested.top);
  // Half again as large, as near as the font's sizes go.
  RECT scaledClient;
  GetClientRect(window, &scaledClient);
  EXPECT_NEAR(scaledClient.right, client.right * 3 / 2, client.right / 10);
  EXPECT_NEAR(scaledClient.bottom, client.bottom * 3 / 2, client.bottom / 10);
  const double across = static_cast<double>(scaledClient.right) / client.right;
  const double down = static_cast<double>(scaledClient.bottom) / client.bottom;
  for (size_t i = 0; i < children.size(); ++i) {
    const RECT at = PlaceInParent(children[i]);
    const int id = GetDlgCtrlID(children[i]);
    // The template's layout: each control where it was, in proportion to
    // the window (a pixel or two of rounding). An icon control is as large
    // as its icon, a combo box's field as its font.
    const bool icon = id == IDC_STATUS_ICON, combo = id == IDC_PORT || id == IDC_FRAME_RATE;
    EXPECT_NEAR(at.left, places[i].left * across, 2) << "control " << i << " (" << id << ")";
    EXPECT_NEAR(at.top, places[i].top * down, 2) << "control " << i << " (" << id << ")";
    if (!icon) {
      EXPECT_NEAR(at.right, places[i].right * across, 3) << "control " << i << " (" << id << ")";
    }
    if (!icon && !combo) {
      EXPECT_NEAR(at.bottom, places[i].bottom * down, 3) << "control " << i << " (" << id << ")";
    }
    EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.right <= scaledClient.right && at.bottom <= scaledClient.bottom)
        << "control " << i << " (" << id << ") is clipped";
    if (!icon) {
      EXPECT_EQ(FontHeight(children[i]), -18) << "control " << i << " (" << id << "): 9 points at 144 DPI";
    }
  }
  // The icons at the size of the new DPI's icons: the status icon still
  // showing the connection.
  const IconImage status =
      ImageOf(reinterpret_cast<HICON>(SendMessageW(Control(IDC_STATUS_ICON), STM_GETICON, 0, 0)));
  EXPECT_EQ(status, ResourceImage(IDI_CONNECTED, 48));
  EXPECT_EQ(ImageOf(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))),
            ResourceImage(IDR_MAINFRAME, 48));
  EXPECT_EQ(ImageOf(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0))),
            ResourceImage(IDR_MAINFRAME, 24));
  // The window works on as before.
  Type(IDC_GAIN, L"300");
  Click(IDC_APPLY_GAIN);
  EXPECT_TRUE(Logged("Set(1,300,0)"));

  SendDpiChange(window, 96, before);
  Pump();
  RECT back;
  GetWindowRect(window, &back);
  EXPECT_TRUE(EqualRect(&back, &before));
  for (size_t i = 0; i < children.size(); ++i) {
    const RECT at = PlaceInParent(children[i]);
    EXPECT_TRUE(EqualRect(&at, &places[i])) << "control " << i << " (" << GetDlgCtrlID(children[i]) << ")";
    if (GetDlgCtrlID(children[i]) != IDC_STATUS_ICON) {
      EXPECT_EQ(FontHeight(children[i]), -12) << "control " << i;
    }
  }
  EXPECT_TRUE(IconShows(IDI_CONNECTED));
}

// The About box, open on the monitor it is moved from, follows it too.
TEST_F(Win32Window, TheAboutBoxFollowsAMoveToAnotherDpi) {
  LONG textFont = 0;
  IconImage icon;
  RECT box = {}, asked = {};
  Watcher watcher(window, [&](HWND about) {
    GetWindowRect(about, &asked);
    asked.right = asked.left + (asked.right - asked.left) * 2;
    asked.bottom = asked.top + (asked.bottom - asked.top) * 2;
    SendDpiChange(about, 192, asked);
    for (HWND child : Children(about)) {
      if (TextOf(child).rfind(L"Zel Camera Example", 0) == 0) textFont = FontHeight(child);
      const auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      if (shown != nullptr) icon = ImageOf(shown);
    }
    GetWindowRect(about, &box);
    SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  ASSERT_TRUE(watcher.done());
  EXPECT_EQ(textFont, -24);  // 9 points at 192 DPI
  EXPECT_EQ(icon, ResourceImage(IDR_MAINFRAME, 64));
  EXPECT_EQ(box.left, asked.left);
  EXPECT_EQ(box.top, asked.top);
}

// Where the pointer is to rest: SendInput, as a mouse moves it.
void MovePointerTo(POINT at) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65536, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = MulDiv(at.y, 65536, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

POINT CentreOf(HWND control) {
  RECT at;
  GetWindowRect(control, &at);
  return {(at.left + at.right) / 2, (at.top + at.bottom) / 2};
}

struct RestingTip {
  const char* name;
  int field;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const RestingTip& c) { return out << c.name; }

class Win32Tip : public Win32Window, public ::testing::WithParamInterface<RestingTip> {};

// The pointer resting on the field brings its tip up as a window of its
// own, wrapped to lines that keep it within the panel's width.
TEST_P(Win32Tip, ShowsWhenThePointerRestsOnTheFieldWithinThePanelsWidth) {
  HWND field = Control(GetParam().field);
  // The tips are made when the pointer first comes over the window.
  MovePointerTo(CentreOf(Control(IDC_STATUS_TEXT)));
  Pump();
  HWND tips = FindToolTips(window);
  ASSERT_NE(tips, nullptr);
  ASSERT_FALSE(IsWindowVisible(tips));
  MovePointerTo(CentreOf(field));
  // The tip comes after the pointer has rested for the system's delay
  // (half a second); the deadline is only there to end the test.
  for (int i = 0; i < 400 && !IsWindowVisible(tips); ++i) {
    Pump();
    Sleep(25);
  }
  ASSERT_TRUE(IsWindowVisible(tips)) << "no tip shown";
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  ASSERT_TRUE(SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(field));
  RECT tip, panel;
  GetWindowRect(tips, &tip);
  GetWindowRect(window, &panel);
  EXPECT_LE(tip.right - tip.left, panel.right - panel.left) << "the tip is wider than the panel";
  // More than one line of the tip's font.
  HDC dc = GetDC(tips);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tips, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  wchar_t face[LF_FACESIZE] = L"";
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(tips, dc);
  EXPECT_GE(tip.bottom - tip.top, 2 * metrics.tmHeight)
      << "the tip is one line, in " << static_cast<const wchar_t*>(face);
  MovePointerTo(CentreOf(Control(IDC_STATUS_TEXT)));
  Pump();
}

INSTANTIATE_TEST_SUITE_P(Fields, Win32Tip,
                         ::testing::Values(RestingTip{"Gain", IDC_GAIN}, RestingTip{"Exposure", IDC_EXPOSURE}),
                         [](const ::testing::TestParamInfo<RestingTip>& info) { return std::string(info.param.name); });

struct NameChange {
  HWND window;
  LONG object;
  LONG child;
};

std::vector<NameChange>* nameChanges = nullptr;

void CALLBACK RecordNameChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (event == EVENT_OBJECT_NAMECHANGE && nameChanges != nullptr) nameChanges->push_back({window, object, child});
}

// A screen reader listening for changes hears of the status icon's and the
// status line's when the connection changes, as it does of any control.
TEST_F(Win32Window, StatusChangesAreAnnouncedToAScreenReader) {
  std::vector<NameChange> changes;
  nameChanges = &changes;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &RecordNameChange,
                                       GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  const auto heard = [&](int id) {
    return std::any_of(changes.begin(), changes.end(), [&](const NameChange& c) {
      return c.window == Control(id) && c.object == OBJID_CLIENT && c.child == CHILDID_SELF;
    });
  };
  ChoosePort(0);
  Pump();
  EXPECT_TRUE(heard(IDC_STATUS_ICON)) << "connected";
  EXPECT_TRUE(heard(IDC_STATUS_TEXT)) << "connected";
  changes.clear();
  Click(IDC_CLOSE_CAMERA);
  Pump();
  EXPECT_TRUE(heard(IDC_STATUS_ICON)) << "closed";
  EXPECT_TRUE(heard(IDC_STATUS_TEXT)) << "closed";
  UnhookWinEvent(hook);
  nameChanges = nullptr;
}

struct ChildRead {
  HRESULT nameResult = E_FAIL, descriptionResult = E_FAIL;
  std::wstring name, description;
};

ChildRead ReadChild(IAccessible* accessible, LONG child) {
  ChildRead read;
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  BSTR text = nullptr;
  read.nameResult = accessible->get_accName(id, &text);
  if (text != nullptr) read.name = text;
  SysFreeString(text);
  text = nullptr;
  read.descriptionResult = accessible->get_accDescription(id, &text);
  if (text != nullptr) read.description = text;
  SysFreeString(text);
  return read;
}

// Only a control itself answers with its name and description: what the
// system's object has of the control's parts (children) is the system's.
TEST_F(Win32Window, AControlsPartsKeepWhatTheSystemSaysOfThem) {
  for (int id : {IDC_PORT, IDC_FRAME_RATE, IDC_GAIN, IDC_EXPOSURE, IDC_STATUS_ICON, IDC_STATUS_TEXT}) {
    IAccessible* ours = nullptr;
    IAccessible* system = nullptr;
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(Control(id), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                     reinterpret_cast<void**>(&ours))));
    ASSERT_TRUE(SUCCEEDED(CreateStdAccessibleObject(Control(id), OBJID_CLIENT, IID_IAccessible,
                                                    reinterpret_cast<void**>(&system))));
    LONG count = 0;
    system->get_accChildCount(&count);
    for (LONG child = 1; child <= std::max<LONG>(count, 2); ++child) {
      const ChildRead got = ReadChild(ours, child), want = ReadChild(system, child);
      EXPECT_EQ(got.nameResult, want.nameResult) << id << " child " << child;
      EXPECT_EQ(got.name, want.name) << id << " child " << child;
      EXPECT_EQ(got.descriptionResult, want.descriptionResult) << id << " child " << child;
      EXPECT_EQ(got.description, want.description) << id << " child " << child;
    }
    ours->Release();
    system->Release();
  }
}

}  // namespace
