// The Win32 window's settings-file items, driven in this process through
// real window messages against the scripted camera: in the system menu
// beside About, greyed while no camera is connected, reached with Alt+Space;
// their files go to and come from zelcam-ctl; a bad file, another camera
// type, a refused and a clamped value; the system's own file dialog. Runs
// under Wine with an X display, or on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ctl/program_run.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "support/emulator_process.h"
#include "support/scripted_camera.h"
#include "support/scripted_ctl.h"
#include "support/test_language.h"
#include "support/win32_dialog_driver.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/zel camera exampledlg.h"

// After <windows.h>, which it needs: the file dialog's control ids.
#include <dlgs.h>

namespace {

using zelcam::CameraDriver;
using zelcam::testing::ClassOf;
using zelcam::testing::DialogDriver;
using zelcam::testing::EventLog;
using zelcam::testing::LoaderLog;
using zelcam::testing::MakeRecord;
using zelcam::testing::ReadWholeFile;
using zelcam::testing::RunScriptedCtl;
using zelcam::testing::ScriptedCamera;
using zelcam::testing::TemporaryFolder;
using zelcam::testing::TextOf;
using zelcam::testing::Watcher;
using zelcam::testing::WriteWholeFile;
using zelcam::win32::SettingsFileActions;
using zelcam::win32::Utf8ToWide;
using FileChoice = SettingsFileActions::FileChoice;

// A settings file as zelcam-ctl writes one, from the scripted camera's type.
std::string SettingsText(const std::string& mode, int fps, int exposureUs, int gain, int typeCode = 21,
                         const std::string& type = "ZC-1000") {
  return "{\n"
         "  \"format\": \"zelcam-settings\",\n"
         "  \"version\": 1,\n"
         "  \"camera\": {\"type\": \"" + type + "\", \"type_code\": " + std::to_string(typeCode) +
         ", \"version_code\": 3},\n"
         "  \"settings\": {\"mode\": \"" + mode + "\", \"rate_fps\": " + std::to_string(fps) +
         ", \"exposure_us\": " + std::to_string(exposureUs) + ", \"gain\": " + std::to_string(gain) +
         "}\n"
         "}\n";
}

// One item of the system menu as it showed.
struct MenuItem {
  UINT id;
  std::wstring text;
  bool separator;
  bool greyed;
};

class Win32SettingsFiles : public ::testing::Test, protected DialogDriver {
 protected:
  void SetUp() override {
    camera = std::make_unique<ScriptedCamera>(log);
    driver = std::make_unique<CameraDriver>(camera->MakeLoader(loaderLog), "scripted");
    dlg = std::make_unique<CameraExampleDlg>(*driver);
    dlg->setMessagePresenter([this](const std::wstring& text) {
      messages.push_back(text);
      cursorsDuringBoxes.push_back(GetCursor());
    });
    SettingsFileActions& files = dlg->settingsFileActions();
    files.setQuestionPresenter([this](HWND owner, const std::wstring& question) {
      questions.push_back(question);
      questionOwners.push_back(owner);
      cursorsDuringBoxes.push_back(GetCursor());
      return answer;
    });
    files.setFileChooser([this](HWND owner, FileChoice choice) {
      choices.push_back(choice);
      chooserOwners.push_back(owner);
      return chosenFile;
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

  std::vector<std::string> Sets() const {
    std::vector<std::string> sets;
    std::copy_if(log.begin(), log.end(), std::back_inserter(sets),
                 [](const std::string& e) { return e.rfind("Set(", 0) == 0; });
    return sets;
  }

  // Alt+Space in the focused control, as the keyboard delivers it; act runs
  // on the system menu's popup once it shows (by default the menu is ended
  // again). The items as they showed.
  std::vector<MenuItem> OpenSystemMenu(std::function<void(HWND popup)> act = {}) {
    std::vector<MenuItem> items;
    {
      Watcher watcher(L"#32768", nullptr, [&](HWND popup) {
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        if (menu == nullptr) return false;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          wchar_t text[128] = L"";
          GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
          const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
          items.push_back({GetMenuItemID(menu, i), text, (state & MF_SEPARATOR) != 0, (state & MF_GRAYED) != 0});
        }
        if (act)
          act(popup);
        else
          EndMenu();
        return true;
      });
      HWND focus = GetFocus();
      // Alt held (the context bit), Space.
      PostMessageW(focus, WM_SYSKEYDOWN, VK_SPACE, 0x20390001);
      PostMessageW(focus, WM_SYSKEYUP, VK_SPACE, 0xE0390001);
      Pump();
      EXPECT_TRUE(watcher.done()) << "no system menu came up";
    }
    Pump();
    return items;
  }
  const MenuItem* Item(const std::vector<MenuItem>& items, UINT id) const {
    const auto found = std::find_if(items.begin(), items.end(), [id](const MenuItem& i) { return i.id == id; });
    return found != items.end() ? &*found : nullptr;
  }
  // Whether the two items showed greyed, save then load.
  std::vector<bool> ItemsGreyed() {
    const std::vector<MenuItem> items = OpenSystemMenu();
    std::vector<bool> greyed;
    for (UINT id : {IDM_SAVE_SETTINGS, IDM_LOAD_SETTINGS})
      if (const MenuItem* item = Item(items, id)) greyed.push_back(item->greyed);
    return greyed;
  }
  void Load(const std::string& path) {
    chosenFile = Utf8ToWide(path);
    dlg->settingsFileActions().OnLoadSettings();
    Pump();
  }
  void Save(const std::string& path) {
    chosenFile = Utf8ToWide(path);
    dlg->settingsFileActions().OnSaveSettings();
    Pump();
  }
  void ExpectArrowWhileBoxesWaited() const {
    for (HCURSOR cursor : cursorsDuringBoxes) EXPECT_EQ(cursor, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  }

  EventLog log;
  std::unique_ptr<ScriptedCamera> camera;
  LoaderLog loaderLog;
  std::unique_ptr<CameraDriver> driver;
  std::unique_ptr<CameraExampleDlg> dlg;
  TemporaryFolder folder;
  std::vector<std::wstring> messages;
  std::vector<std::wstring> questions;
  std::vector<HWND> questionOwners;
  std::vector<HCURSOR> cursorsDuringBoxes;
  std::vector<FileChoice> choices;
  std::vector<HWND> chooserOwners;
  std::wstring chosenFile;
  bool answer = false;
};

// A separator, the two items, a separator and About at the end, as the
// system menu shows itself to Alt+Space.
TEST_F(Win32SettingsFiles, TheSystemMenuCarriesTheItemsBeforeAbout) {
  const std::vector<MenuItem> items = OpenSystemMenu();
  ASSERT_GE(items.size(), 5u);
  const std::size_t n = items.size();
  EXPECT_TRUE(items[n - 5].separator);
  EXPECT_EQ(items[n - 4].id, static_cast<UINT>(IDM_SAVE_SETTINGS));
  EXPECT_EQ(items[n - 4].text, L"保存设置到文件(&V)...");
  EXPECT_EQ(items[n - 3].id, static_cast<UINT>(IDM_LOAD_SETTINGS));
  EXPECT_EQ(items[n - 3].text, L"从文件载入设置(&L)...");
  EXPECT_TRUE(items[n - 2].separator);
  EXPECT_EQ(items[n - 1].id, static_cast<UINT>(IDM_ABOUTBOX));
  // Each item's access key is its own in the menu, greyed items included
  // (the menu takes the first item with a key, and does nothing for a
  // greyed one): pressing it chooses the item at once.
  const auto accessKey = [](const std::wstring& text) {
    const std::size_t at = text.find(L'&');
    return at != std::wstring::npos && at + 1 < text.size() ? towupper(text[at + 1]) : L'\0';
  };
  for (const MenuItem& item : items) {
    if (item.separator || item.id == IDM_SAVE_SETTINGS || item.id == IDM_LOAD_SETTINGS) continue;
    for (UINT ours : {IDM_SAVE_SETTINGS, IDM_LOAD_SETTINGS})
      EXPECT_NE(accessKey(item.text), accessKey(Item(items, ours)->text))
          << "shared with " << zelcam::win32::WideToUtf8(item.text);
  }
}

// Greyed whenever the control is not connected: at start, after a close,
// after an open that failed, after a store or factory restore that lost the
// camera; usable after each port choice that connects.
TEST_F(Win32SettingsFiles, ItemsFollowTheConnection) {
  const std::vector<bool> greyed{true, true}, usable{false, false};
  EXPECT_EQ(ItemsGreyed(), greyed) << "at start";
  ChoosePort(0);
  EXPECT_EQ(ItemsGreyed(), usable) << "connected";
  Click(IDC_CLOSE_CAMERA);
  EXPECT_EQ(ItemsGreyed(), greyed) << "closed";
  ChoosePort(1);
  EXPECT_EQ(ItemsGreyed(), usable) << "connected again";
  camera->memorizeResult = 0;
  Click(IDC_STORE);
  EXPECT_EQ(dlg->control().connected(), 0);
  EXPECT_EQ(ItemsGreyed(), greyed) << "after a failed store";
  camera->memorizeResult = 1;
  camera->presentPorts = {"COM1", "COM2", "COM3"};
  ChoosePort(2);
  EXPECT_EQ(ItemsGreyed(), usable) << "on COM3";
  camera->setResults[zelcam::PARAM_FACTORY] = 0;
  Click(IDC_FACTORY);
  EXPECT_EQ(ItemsGreyed(), greyed) << "after a failed factory restore";
  camera->setResults.clear();
  camera->presentPorts = {"COM1"};
  ChoosePort(3);
  EXPECT_EQ(dlg->control().cameraHandle(), nullptr);
  EXPECT_EQ(ItemsGreyed(), greyed) << "after a failed open";
  EXPECT_TRUE(choices.empty());
}

// Alt+Space, then the item's access key, from wherever the focus is.
TEST_F(Win32SettingsFiles, ItemsAreChosenWithAltSpaceAndTheirAccessKeys) {
  ChoosePort(0);
  const struct {
    int focus;
    UINT key;
    FileChoice choice;
  } cases[] = {{IDC_PORT, 'V', FileChoice::Save}, {IDC_GAIN, 'L', FileChoice::Load}, {IDC_STORE, 'V', FileChoice::Save}};
  for (const auto& c : cases) {
    Focus(c.focus);
    choices.clear();
    OpenSystemMenu([&](HWND popup) {
      PostMessageW(popup, WM_KEYDOWN, c.key, 1);
      PostMessageW(popup, WM_KEYUP, c.key, 0xC0000001);
    });
    EXPECT_EQ(choices, std::vector<FileChoice>({c.choice})) << c.focus;
    EXPECT_EQ(chooserOwners.back(), window) << "the dialog belongs to the panel";
  }
  EXPECT_TRUE(messages.empty());
}

// What the window saves is the camera read afresh, and zelcam-ctl loads it
// onto a camera of the same type as it stands.
TEST_F(Win32SettingsFiles, SaveWritesAFileZelcamCtlLoads) {
  ChoosePort(0);
  camera->current = MakeRecord(300, 2, 500, 3);  // changed since the connect
  const std::string path = folder / "saved.json";
  Save(path);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"300");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"2000");
  EXPECT_TRUE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_EQ(ReadWholeFile(path), SettingsText("edge", 40, 2000, 300));
  const zelcam::testing::ProgramRun loaded =
      RunScriptedCtl(folder.path(), "type ZC-1000\ntype_code 21\nrecord 64 1 1000 2\n", {"COM1", "load", path});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("mode       edge\n"
                            "exposure   2000 us (500 lines)\n"
                            "rate       40 fps (index 3)\n"
                            "gain       300\n"),
            std::string::npos)
      << loaded.out;
  ExpectArrowWhileBoxesWaited();
}

// A file zelcam-ctl saved is sent setting by setting, and the window shows
// what the camera holds afterwards.
TEST_F(Win32SettingsFiles, LoadAppliesAZelcamCtlFileAndShowsTheReadBack) {
  const std::string path = folder / "ctl.json";
  const zelcam::testing::ProgramRun saved =
      RunScriptedCtl(folder.path(), "type ZC-1000\ntype_code 21\nrecord 500 2 750 5\n", {"COM1", "save", path});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  camera->keepsSets = true;
  ChoosePort(0);
  log.clear();
  Load(path);
  EXPECT_EQ(choices, std::vector<FileChoice>({FileChoice::Load}));
  EXPECT_EQ(Sets(), (std::vector<std::string>{"Set(2,2,0)", "Set(14,5,0)", "Set(9,750,0)", "Set(1,500,0)"}));
  const auto lastSet = std::find(log.rbegin(), log.rend(), "Set(1,500,0)");
  EXPECT_NE(std::find(log.rbegin(), lastSet, "Get(-1,record,0)"), lastSet) << "read back after the sets";
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"500");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"3000");
  EXPECT_TRUE(Checked(IDC_MODE_EDGE_TRIGGER));
  EXPECT_EQ(SelectedText(IDC_FRAME_RATE), L"60");
  ExpectArrowWhileBoxesWaited();
}

struct BadFile {
  const char* name;
  std::string content;
  // The reason, in Chinese and in English.
  const wchar_t* chinese;
  const wchar_t* english;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const BadFile& c) { return out << c.name; }

class Win32SettingsFilesLanguage : public Win32SettingsFiles, public ::testing::WithParamInterface<BadFile> {};

// Nothing reaches the camera, the window stays as it was, and the box says
// why in the window's language (CTest runs these under a Chinese and an
// English locale).
TEST_P(Win32SettingsFilesLanguage, BadFileChangesNothingAndSaysWhy) {
  ChoosePort(0);
  const std::string path = folder / "bad.json";
  WriteWholeFile(path, GetParam().content);
  log.clear();
  Load(path);
  const bool english = zelcam::testing::ExpectedLanguage() == zelcam::res::Language::English;
  const std::wstring want =
      english ? std::wstring(L"The settings file bad.json was not loaded; nothing was sent to the camera:\n") +
                    GetParam().english + L"."
              : std::wstring(L"设置文件 bad.json 未载入，没有向摄像机发送任何设置：\n") + GetParam().chinese + L"。";
  EXPECT_EQ(messages, std::vector<std::wstring>({want}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"100");
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"1000");
  ExpectArrowWhileBoxesWaited();
}

std::string WithUnknownName() {
  std::string text = SettingsText("edge", 40, 2000, 300);
  text.replace(text.find("\"gain\": 300"), 11, "\"gain\": 300, \"colour\": 1");
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Win32SettingsFilesLanguage,
    ::testing::Values(
        BadFile{"NotJson", "{\"format\": 1, \"format\": 2}", L"不是 JSON：第 1 行，第 15 列：“format”出现了两次",
                L"not JSON: line 1, column 15: \"format\" appears twice"},
        BadFile{"UnknownName", WithUnknownName(), L"“settings”含有未知的名称“colour”",
                L"\"settings\" has an unknown name \"colour\""},
        BadFile{"GainOutOfBounds", SettingsText("edge", 40, 2000, 2000), L"gain 2000：只允许 0 到 1023 之间的整数",
                L"gain 2000: a whole number from 0 to 1023 is allowed"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A file saved from a camera of another type is sent only when the user
// says yes; no sends nothing at all.
TEST_F(Win32SettingsFiles, AnotherCameraTypeAsksFirst) {
  camera->keepsSets = true;
  ChoosePort(0);
  const std::string path = folder / "other.json";
  WriteWholeFile(path, SettingsText("edge", 40, 2000, 300, 0x4096, "ZC-L4096"));
  log.clear();
  answer = false;
  Load(path);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            L"设置文件 other.json 是从 ZC-L4096 型摄像机（型号代码 0x4096）保存的，而连接的摄像机是 ZC-1000 "
            L"型（型号代码 0x15）。\n仍要把文件中的设置发送到这台摄像机吗？");
  EXPECT_EQ(questionOwners[0], window);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"100");

  answer = true;
  Load(path);
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_NE(std::find(log.begin(), log.end(), "Set(1,300,0)"), log.end());
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"300");
  EXPECT_TRUE(messages.empty());
  ExpectArrowWhileBoxesWaited();
}

// The box names what was applied and what was not; the window shows what
// the camera holds, read back.
TEST_F(Win32SettingsFiles, RefusedAndClampedValuesAreSaid) {
  camera->keepsSets = true;  // up to 1000 lines of 4 us
  ChoosePort(0);
  camera->setResults[zelcam::PARAM_GAIN] = 0;
  camera->lastError = 9;
  const std::string path = folder / "line.json";
  WriteWholeFile(path, SettingsText("continuous", 50, 10000, 300));
  Load(path);
  EXPECT_EQ(messages, std::vector<std::wstring>({L"设置文件 line.json 只有一部分被摄像机采用：\n"
                                                 L"工作模式：连续，已采用。\n"
                                                 L"帧频：50，已采用。\n"
                                                 L"曝光时间（微秒）：10000 超出当前工作模式和帧频允许的范围，已改为 4000。\n"
                                                 L"增益：300 被摄像机拒绝（错误代码 9），摄像机保持 100。\n"
                                                 L"窗口显示的是摄像机现在的设置。"}));
  EXPECT_EQ(TextOf(Control(IDC_EXPOSURE)), L"4000");
  EXPECT_EQ(TextOf(Control(IDC_GAIN)), L"100");
  EXPECT_EQ(SelectedText(IDC_FRAME_RATE), L"50");
  ExpectArrowWhileBoxesWaited();
}

// The system's own dialog: titled from the table, settings files first,
// .json added to a name typed without it, the process's folder left where
// it was, and a file that is there replaced only after the user says so.
TEST(Win32SettingsFileDialog, OffersJsonAddsItAndAsksBeforeReplacing) {
  EventLog log;
  ScriptedCamera camera(log);
  LoaderLog loaderLog;
  CameraDriver driver(camera.MakeLoader(loaderLog), "scripted");
  CameraExampleDlg dlg(driver);
  ASSERT_NE(dlg.Create(), nullptr);
  std::vector<std::wstring> messages;
  dlg.setMessagePresenter([&](const std::wstring& text) { messages.push_back(text); });
  HWND ports = GetDlgItem(dlg.window(), IDC_PORT);
  SendMessageW(ports, CB_SETCURSEL, 0, 0);
  SendMessageW(dlg.window(), WM_COMMAND, MAKEWPARAM(IDC_PORT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(ports));
  ASSERT_TRUE(dlg.control().connected());

  TemporaryFolder folder;
  wchar_t full[MAX_PATH] = L"";
  GetFullPathNameW(Utf8ToWide(folder.path()).c_str(), MAX_PATH, full, nullptr);
  wchar_t before[MAX_PATH] = L"", after[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, before);

  std::wstring title, firstType;
  bool replaceAsked = false;
  // Goes into the folder as a user does (its name, Enter), then types
  // "line" and presses Save; a box that asks whether to replace the file is
  // answered no, and the dialog cancelled.
  const auto drive = [&](bool replacing) {
    int stage = 0;
    Watcher watcher(L"#32770", dlg.window(), [&](HWND shown) {
      if (GetDlgItem(shown, IDNO) != nullptr) {  // the question
        replaceAsked = true;
        PostMessageW(shown, WM_COMMAND, IDNO, 0);
        return false;
      }
      HWND name = GetDlgItem(shown, cmb13) != nullptr ? GetDlgItem(shown, cmb13) : GetDlgItem(shown, edt1);
      switch (stage++) {
        case 0: {
          title = TextOf(shown);
          HWND types = GetDlgItem(shown, cmb1);
          wchar_t first[128] = L"";
          if (types != nullptr) SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
          firstType = first;
          SetWindowTextW(name, full);
          PostMessageW(shown, WM_COMMAND, IDOK, 0);
          return false;
        }
        case 1:
          SetWindowTextW(name, L"line");
          PostMessageW(shown, WM_COMMAND, IDOK, 0);
          return !replacing;
        default:
          if (!replaceAsked) return false;
          PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
          return true;
      }
    });
    dlg.settingsFileActions().OnSaveSettings();
    EXPECT_TRUE(watcher.done());
  };
  drive(false);
  EXPECT_EQ(title, L"保存设置到文件");
  EXPECT_EQ(firstType, L"设置文件 (*.json)");
  const std::string saved = folder / "line.json";
  EXPECT_EQ(ReadWholeFile(saved), SettingsText("continuous", 30, 1000, 100));
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(after, before);

  WriteWholeFile(saved, "kept");
  drive(true);
  EXPECT_TRUE(replaceAsked);
  EXPECT_EQ(ReadWholeFile(saved), "kept");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
