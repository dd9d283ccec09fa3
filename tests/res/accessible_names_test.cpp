// What a screen reader is told about each control of the control window,
// from the one table both front ends read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "res/accessible_names.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "support/language_scope.h"

namespace zelcam::res {
namespace {

// Checks AccessibleName and ControlTip against literal expectations and against the control
// window's own template. Two tables feed a control's id, shown text and shown icon to
// AccessibleName and compare the name that comes back, one table per language. Other tests walk
// the template's controls to check that names are unique and that tips come from the right
// strings. The calls take no language, so each test that depends on one holds a LanguageScope
// through its checks.
struct NameCase {
  int id;
  std::string shownText;
  int shownIcon;
  std::string name;
};

TEST(AccessibleNames, EachControlIsNamedAsTheUserKnowsIt) {
  // The rows cover how a name is put together. Both "修改" buttons show the same text, so the id
  // decides their names. A mode button's name is its group's label joined to its own text. The
  // status text gives the bare label when empty and "摄像机状态：ZC-L2048" once it shows a model. The
  // status icon has no text, so its name follows the icon.
  const NameCase cases[] = {
      {IDC_PORT, "COM1", 0, "选择连接端口"},
      {IDC_EXPOSURE, "20000", 0, "曝光时间（微秒）"},
      {IDC_APPLY_EXPOSURE, "修改", 0, "修改曝光时间"},
      {IDC_FRAME_RATE, "30", 0, "帧频"},
      {IDC_MODE_CONTINUOUS, "连续", 0, "工作模式：连续"},
      {IDC_MODE_EDGE_TRIGGER, "沿触发", 0, "工作模式：沿触发"},
      {IDC_GAIN, "64", 0, "增益"},
      {IDC_APPLY_GAIN, "修改", 0, "修改增益"},
      {IDC_STATUS_ICON, "", IDI_NOT_CONNECTED, "未连接"},
      {IDC_STATUS_ICON, "", IDI_CONNECTED, "已连接"},
      {IDC_CLOSE_CAMERA, "关闭摄像机", 0, "关闭摄像机"},
      {IDC_STORE, "存储到记忆体", 0, "存储到记忆体"},
      {IDC_FACTORY, "恢复出厂设置", 0, "恢复出厂设置"},
      {IDC_STATUS_TEXT, "", 0, "摄像机状态"},
      {IDC_STATUS_TEXT, "ZC-L2048", 0, "摄像机状态：ZC-L2048"},
  };
  testing::LanguageScope chinese(Language::Chinese);
  for (const auto& c : cases)
    EXPECT_EQ(AccessibleName(IDD_CONTROL_WINDOW, c.id, c.shownText, c.shownIcon), c.name)
        << c.id << " showing \"" << c.shownText << "\" " << c.shownIcon;
}

TEST(AccessibleNames, InEnglishEachControlIsNamedInEnglish) {
  // Shown texts are in English too, because part of a name can be the text passed in: "Free run"
  // comes back inside "Work mode: Free run". The joiner is ": " here, not the full-width colon.
  const NameCase cases[] = {
      {IDC_PORT, "COM1", 0, "Connection port"},
      {IDC_EXPOSURE, "20000", 0, "Exposure time (microseconds)"},
      {IDC_APPLY_EXPOSURE, "Apply", 0, "Apply exposure time"},
      {IDC_FRAME_RATE, "30", 0, "Frame rate"},
      {IDC_MODE_CONTINUOUS, "Free run", 0, "Work mode: Free run"},
      {IDC_MODE_EDGE_TRIGGER, "Edge trigger", 0, "Work mode: Edge trigger"},
      {IDC_GAIN, "64", 0, "Gain"},
      {IDC_APPLY_GAIN, "Apply", 0, "Apply gain"},
      {IDC_STATUS_ICON, "", IDI_NOT_CONNECTED, "Not connected"},
      {IDC_STATUS_ICON, "", IDI_CONNECTED, "Connected"},
      {IDC_CLOSE_CAMERA, "Close camera", 0, "Close camera"},
      {IDC_STORE, "Store", 0, "Store"},
      {IDC_FACTORY, "Factory reset", 0, "Factory reset"},
      {IDC_STATUS_TEXT, "", 0, "Camera status"},
      {IDC_STATUS_TEXT, "ZC-L2048", 0, "Camera status: ZC-L2048"},
  };
  testing::LanguageScope english(Language::English);
  for (const auto& c : cases)
    EXPECT_EQ(AccessibleName(IDD_CONTROL_WINDOW, c.id, c.shownText, c.shownIcon), c.name)
        << c.id << " showing \"" << c.shownText << "\" " << c.shownIcon;
  // Only the range has to appear in the tip; the wording around it is free.
  EXPECT_NE(ControlTip(IDD_CONTROL_WINDOW, IDC_GAIN).find("0 to 1023"), std::string::npos);
}

// As the window starts, in either language: every control with an id has a
// name, and no two share one (the two "修改" buttons included).
class EveryLanguage : public ::testing::TestWithParam<Language> {};

TEST_P(EveryLanguage, EveryControlOfTheWindowHasANameOfItsOwn) {
  testing::LanguageScope language(GetParam());
  const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROL_WINDOW);
  ASSERT_NE(dialog, nullptr);
  std::set<std::string> names;
  int named = 0;
  for (std::size_t i = 0; i < dialog->controlCount; ++i) {
    const ControlTemplate& control = dialog->controls[i];
    // Controls with kNoId share that one value, so an id lookup cannot tell them apart.
    if (control.id == kNoId) continue;
    // Text and icon come from the template itself, which is the state before a front end changes
    // anything.
    const std::string name = AccessibleName(IDD_CONTROL_WINDOW, control.id, ControlText(control), control.iconId);
    EXPECT_FALSE(name.empty()) << control.id;
    // insert returns false in second when an earlier control already took the name.
    EXPECT_TRUE(names.insert(name).second) << control.id << " shares \"" << name << "\"";
    ++named;
  }
  // The exact count keeps the loop from passing on a window that lost its ids. A new control with
  // an id must raise it.
  EXPECT_EQ(named, 13);
}

INSTANTIATE_TEST_SUITE_P(AccessibleNames, EveryLanguage,
                         ::testing::Values(Language::Chinese, Language::English),
                         [](const auto& info) {
                           return info.param == Language::English ? "English" : "Chinese";
                         });

TEST(AccessibleNames, TheFieldsTipsAreTheirDescriptionsAndNothingElseHasOne) {
  testing::LanguageScope chinese(Language::Chinese);
  const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROL_WINDOW);
  ASSERT_NE(dialog, nullptr);
  for (std::size_t i = 0; i < dialog->controlCount; ++i) {
    const int id = dialog->controls[i].id;
    // Controls with kNoId are checked as well and must give an empty tip.
    const std::string want = id == IDC_GAIN       ? LoadResourceString(IDS_GAIN_TIP)
                             : id == IDC_EXPOSURE ? LoadResourceString(IDS_EXPOSURE_TIP)
                                                  : "";
    EXPECT_EQ(ControlTip(IDD_CONTROL_WINDOW, id), want) << id;
  }
  // The loop would also pass if both the tip and the string were empty; this makes sure there is
  // real text.
  EXPECT_NE(ControlTip(IDD_CONTROL_WINDOW, IDC_GAIN).find("0 到 1023"), std::string::npos);
}

// Controls outside the table keep their toolkit's name, their own text.
TEST(AccessibleNames, ControlsWithoutAnEntryAreLeftToTheToolkit) {
  EXPECT_EQ(FindAccessibleControl(IDD_ABOUTBOX, kIdOk), nullptr);
  EXPECT_EQ(AccessibleName(IDD_ABOUTBOX, kIdOk, "确定"), "");
  // An unknown id gives an empty name, and the shown "x" is not handed back in its place.
  EXPECT_EQ(AccessibleName(IDD_CONTROL_WINDOW, 999, "x"), "");
  // This control has an entry, but icon 128 is neither of its two states, so the name is empty.
  EXPECT_EQ(AccessibleName(IDD_CONTROL_WINDOW, IDC_STATUS_ICON, "", 128), "");
}

}  // namespace
}  // namespace zelcam::res
