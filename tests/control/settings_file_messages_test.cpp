// What the windows say of a settings file, in both languages: every reason
// has a Chinese and an English wording with the same fields, the English
// is what zelcam-ctl says, and the file's own words are shown as they stand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "control/settings_file_io.h"
#include "control/settings_file_messages.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "support/language_scope.h"

namespace zelcam {
namespace {

using res::Language;
using testing::LanguageScope;

// The "{field}" names a wording fills in.
std::multiset<std::string> Fields(const std::string& wording) {
  // A multiset, so a field used twice in one language and once in the other counts as a
  // difference. Order does not matter, since the two languages may place their fields differently.
  std::multiset<std::string> fields;
  for (std::size_t open = wording.find('{'); open != std::string::npos; open = wording.find('{', open + 1)) {
    const std::size_t close = wording.find('}', open);
    // A brace that is never closed ends the scan, and the fields found so far are returned.
    if (close == std::string::npos) break;
    // The name without its braces: for "{line}" at 0, close is 5, and substr(1, 4) gives "line".
    fields.insert(wording.substr(open + 1, close - open - 1));
  }
  return fields;
}

// One enum of reasons together with its block of string ids. The id of a reason is base + code, so
// the table has to keep the order of the enum.
struct ReasonList {
  const char* name;
  int base;
  int count;  // the codes' Count: codes 1 to count - 1 are reasons
  // A plain function pointer, so that enums of different types fit in one list.
  const char* (*english)(int code);
};

// Each lambda casts the code back to its own enum before asking for the text. They capture
// nothing, which is what lets them convert to function pointers.
const ReasonList kReasonLists[] = {
    {"settings file", IDS_SETTINGS_PROBLEM, static_cast<int>(SettingsProblemCode::Count),
     [](int code) { return SettingsProblemText(static_cast<SettingsProblemCode>(code)); }},
    {"JSON", IDS_JSON_PROBLEM, static_cast<int>(JsonProblem::Count),
     [](int code) { return JsonProblemText(static_cast<JsonProblem>(code)); }},
    {"save", IDS_SAVE_PROBLEM, static_cast<int>(SaveProblemCode::Count),
     [](int code) { return SaveProblemText(static_cast<SaveProblemCode>(code)); }},
    {"file", IDS_FILE_PROBLEM, static_cast<int>(FileProblemCode::Count),
     [](int code) { return FileProblemText(static_cast<FileProblemCode>(code)); }},
};

// A reason the control gains shows in no window until the table has both
// of its wordings; its English stays zelcam-ctl's.
TEST(SettingsFileMessages, EveryReasonHasAChineseAndAnEnglishWordingWithTheSameFields) {
  for (const ReasonList& list : kReasonLists) {
    for (int code = 1; code < list.count; ++code) {
      SCOPED_TRACE(std::string(list.name) + " reason " + std::to_string(code));
      // The language is passed outright, so this test needs no LanguageScope.
      const std::string chinese = res::LoadResourceString(list.base + code, Language::Chinese);
      const std::string english = res::LoadResourceString(list.base + code, Language::English);
      // An assertion: the first missing Chinese wording ends the test, and the lists after it are
      // not checked.
      ASSERT_FALSE(chinese.empty());
      // Compared before any field is filled in, so the field names have to match zelcam-ctl's
      // wording as well.
      EXPECT_EQ(english, list.english(code));
      EXPECT_EQ(Fields(chinese), Fields(english)) << chinese;
    }
    // Nothing of another list stands where the next code would be.
    EXPECT_STREQ(res::LoadResourceString(list.base + list.count, Language::English), "") << list.name;
  }
}

// Sets the four members that most wordings use. Detail and the JSON error keep their defaults, and
// a test that needs them sets them afterwards.
SettingsProblem Problem(SettingsProblemCode code, std::string section, std::string name,
                        std::string value) {
  SettingsProblem problem;
  problem.code = code;
  problem.section = std::move(section);
  problem.name = std::move(name);
  problem.value = std::move(value);
  return problem;
}

SettingsProblem NotJson(JsonProblem what, std::string name) {
  SettingsProblem problem;
  problem.code = SettingsProblemCode::NotJson;
  problem.json = {what, 3, 5, std::move(name)};
  return problem;
}

// Only the Chinese is written out. The English is compared with what DescribeSettingsProblem
// returns for the same problem.
struct ReasonCase {
  const char* name;
  SettingsProblem problem;
  const char* chinese;
};

// Built once, on the first call, by a lambda that runs at once, because one case needs its detail
// set before it goes into the list. The reference stays valid for the whole run.
const std::vector<ReasonCase>& ReasonCases() {
  static const std::vector<ReasonCase> cases = [] {
    SettingsProblem cannotRead = Problem(SettingsProblemCode::CannotRead, "", "", "");
    cannotRead.detail = "No such file or directory";
    return std::vector<ReasonCase>{
        {"the file's own object", Problem(SettingsProblemCode::NameMissing, "", "settings", ""),
         "文件缺少“settings”"},
        {"a section", Problem(SettingsProblemCode::NotAnObject, "camera", "", ""),
         "不是设置文件：“camera”不是 JSON 对象"},
        {"the work modes", Problem(SettingsProblemCode::ModeUnknown, "settings", "mode", "fast"),
         "mode“fast”：只允许 continuous 或 edge"},
        {"the frame rates", Problem(SettingsProblemCode::RateNotListed, "settings", "rate_fps", "35"),
         "rate_fps 35：只允许每秒 20, 25, 30, 40, 50, 60, 65, 70 帧之一"},
        {"the gain's bounds", Problem(SettingsProblemCode::GainOutOfBounds, "settings", "gain", "2000"),
         "gain 2000：只允许 0 到 1023 之间的整数"},
        {"the JSON reader's name", NotJson(JsonProblem::DuplicateName, "gain"),
         "不是 JSON：第 3 行，第 5 列：“gain”出现了两次"},
        {"the JSON reader's words", NotJson(JsonProblem::ColonExpected, ""),
         "不是 JSON：第 3 行，第 5 列：此处应为 ':'"},
        {"the system's reason", cannotRead, "无法读取设置文件：No such file or directory"},
    };
  }();
  return cases;
}

TEST(SettingsFileMessages, AReasonInEachLanguageTheEnglishAsZelcamCtlSaysIt) {
  for (const ReasonCase& c : ReasonCases()) {
    SCOPED_TRACE(c.name);
    {
      // The inner braces end the Chinese scope before the English one begins.
      LanguageScope chinese(Language::Chinese);
      EXPECT_EQ(SettingsProblemReason(c.problem), c.chinese);
    }
    LanguageScope english(Language::English);
    EXPECT_EQ(SettingsProblemReason(c.problem), DescribeSettingsProblem(c.problem));
  }
}

TEST(SettingsFileMessages, ASaveProblemInEachLanguage) {
  SaveProblem written;
  written.code = SaveProblemCode::WriteFailed;
  written.file = {FileProblemCode::WriteProtected, ""};
  // A copy that keeps the code WriteFailed and changes only the file's reason: here the system's
  // own words take the place of a wording from the table.
  SaveProblem system = written;
  system.file = {FileProblemCode::System, "Permission denied"};
  SaveProblem read;
  read.code = SaveProblemCode::ReadFailed;
  read.error = 7;
  SaveProblem unsavable;
  unsavable.code = SaveProblemCode::NotSavable;
  // Two different numbers, so that a wording with mode and rate swapped would fail.
  unsavable.mode = 3;
  unsavable.rate = 9;
  const struct {
    SaveProblem problem;
    const char* chinese;
  } cases[] = {
      {written, "无法写入设置文件：该文件是写保护的"},
      {system, "无法写入设置文件：Permission denied"},
      {read, "无法读取摄像机的设置（驱动程序错误代码 7）"},
      {unsavable, "摄像机的工作模式（3）或帧频序号（9）不是设置文件能保存的值"},
  };
  for (const auto& c : cases) {
    {
      LanguageScope chinese(Language::Chinese);
      EXPECT_EQ(SaveProblemReason(c.problem), c.chinese);
    }
    LanguageScope english(Language::English);
    EXPECT_EQ(SaveProblemReason(c.problem), DescribeSaveProblem(c.problem));
  }
  LanguageScope chinese(Language::Chinese);
  // Only the file's name is shown, not its folder. The last sentence, that the old file is
  // unchanged, comes with the failed write and is absent after the failed read below.
  EXPECT_EQ(SettingsNotSavedMessage("/lines/line.json", written),
            "设置未保存到 line.json：\n无法写入设置文件：该文件是写保护的。\n原来的文件保持不变。");
  EXPECT_EQ(SettingsNotSavedMessage("/lines/line.json", read),
            "设置未保存到 line.json：\n无法读取摄像机的设置（驱动程序错误代码 7）。");
}

// Whatever the file says is shown as it says it: never read for fields of
// the wording, and cut short when it would not fit a box.
TEST(SettingsFileMessages, TheFilesOwnWordsAreShownAsTheyStand) {
  LanguageScope english(Language::English);
  // The name looks like a field, and detail holds a value for it. If filled-in text were searched
  // again for fields, the message would say "filled" instead of "{detail}".
  SettingsProblem braces = Problem(SettingsProblemCode::NameUnknown, "settings", "{detail}", "");
  braces.detail = "filled";
  EXPECT_EQ(SettingsProblemReason(braces), "\"settings\" has an unknown name \"{detail}\"");
  // The same trap in the JSON reader's wording, which does have a line field: a second pass would
  // turn the name into 3.
  EXPECT_EQ(SettingsProblemReason(NotJson(JsonProblem::DuplicateName, "{line}")),
            "not JSON: line 3, column 5: \"{line}\" appears twice");
  const std::string longName(200, 'n');
  // The section is empty, so the wording speaks of "the file" rather than a quoted section.
  const std::string shown = SettingsProblemReason(Problem(SettingsProblemCode::NameUnknown, "", longName, ""));
  EXPECT_EQ(shown, "the file has an unknown name \"" + std::string(kShownTextMaxCharacters, 'n') + "…\"");
  // Characters, not bytes: a Chinese name is cut at a whole character.
  std::string chineseName;
  for (int i = 0; i < 100; ++i) chineseName += "增";
  // Each of these characters takes three bytes in UTF-8, so the part kept is three times the limit
  // in bytes. The test needs a limit below 100 characters, or nothing would be cut.
  EXPECT_EQ(ShownInBox(chineseName), chineseName.substr(0, 3 * kShownTextMaxCharacters) + "…");
  // A text of exactly the limit stays whole and gets no ellipsis.
  EXPECT_EQ(ShownInBox(std::string(kShownTextMaxCharacters, 'n')), std::string(kShownTextMaxCharacters, 'n'));
#if !defined(_WIN32)
  // A POSIX file name is bytes, not always UTF-8.
  EXPECT_EQ(ShownFileName(std::filesystem::path("/lines") / "a\xff.json"), "a\xEF\xBF\xBD.json");
#endif
}

// A driver error other than 0 also marks the failure as reported, so this helper cannot build a
// reported failure whose error code is 0.
SettingReport Report(Setting setting, int32_t asked, int32_t held, SettingOutcome outcome,
                     int32_t driverError = 0) {
  SettingReport report;
  report.setting = setting;
  report.asked = asked;
  report.held = held;
  report.outcome = outcome;
  report.failureReported = driverError != 0;
  report.driverError = driverError;
  return report;
}

// The box names each setting: what the camera took, what it changed, and
// what it did not take, and why.
TEST(SettingsFileMessages, WhatTheCameraTookSettingBySetting) {
  SettingsApplyReport clamped;
  // Values are as the settings file's structure holds them: mode 1 is edge trigger, and rates are
  // indexes from 0 into 20, 25, 30, 40, 50, 60, 65, 70, so 3 is shown as 40.
  clamped.settings = {Report(Setting::Mode, 1, 1, SettingOutcome::Applied),
                      Report(Setting::Rate, 3, 3, SettingOutcome::Applied),
                      Report(Setting::Exposure, 10000, 4000, SettingOutcome::Clamped),
                      Report(Setting::Gain, 300, 300, SettingOutcome::Applied)};
  clamped.rangeKnown = true;
  SettingsApplyReport refused;
  // The rate asked is index 7, shown as 70, and the one held is index 2, shown as 30. What follows
  // a refusal is not sent, and its held value of 0 does not appear in the message.
  refused.settings = {Report(Setting::Mode, 0, 0, SettingOutcome::Applied),
                      Report(Setting::Rate, 7, 2, SettingOutcome::Refused, 9),
                      Report(Setting::Exposure, 2000, 0, SettingOutcome::NotSent),
                      Report(Setting::Gain, 300, 0, SettingOutcome::NotSent)};
  SettingsApplyReport noRange;
  // The rate was applied although the driver reported error 5, and the message says plainly
  // "applied". The gain's outcome is unknown, so its error code 6 is shown.
  noRange.settings = {Report(Setting::Mode, 1, 1, SettingOutcome::Applied),
                      Report(Setting::Rate, 3, 3, SettingOutcome::Applied, 5),
                      Report(Setting::Exposure, 2000, 0, SettingOutcome::NotSent),
                      Report(Setting::Gain, 300, 0, SettingOutcome::Unknown, 6)};
  // The reason given for the unsent exposure. In the refused report, where no range error is set,
  // the same line ends at "not sent".
  noRange.rangeError = 12;
  {
    LanguageScope chinese(Language::Chinese);
    // A clamped value counts as taken, but not as asked, which is why the heading says that the
    // camera adjusted values.
    EXPECT_FALSE(TookEverySettingAsAsked(clamped));
    EXPECT_EQ(ApplyReportMessage("line.json", clamped, true, 0),
              "设置文件 line.json 已载入，但摄像机调整了其中的值：\n"
              "工作模式：沿触发，已采用。\n"
              "帧频：40，已采用。\n"
              "曝光时间（微秒）：10000 超出当前工作模式和帧频允许的范围，已改为 4000。\n"
              "增益：300，已采用。\n"
              "窗口显示的是摄像机现在的设置。");
    // The last two arguments say whether the read-back worked and with what error. With false and
    // 4 the closing line warns that the values shown are those sent.
    EXPECT_EQ(ApplyReportMessage("line.json", refused, false, 4),
              "设置文件 line.json 只有一部分被摄像机采用：\n"
              "工作模式：连续，已采用。\n"
              "帧频：70 被摄像机拒绝（错误代码 9），摄像机保持 30。\n"
              "曝光时间（微秒）：2000 未发送。\n"
              "增益：300 未发送。\n"
              "无法读回摄像机的设置（错误代码 4），窗口显示的是发送后的值。");
  }
  LanguageScope english(Language::English);
  EXPECT_EQ(ApplyReportMessage("line.json", noRange, true, 0),
            "The camera took only part of the settings file line.json:\n"
            "Work mode: Edge trigger, applied.\n"
            "Frame rate: 40, applied.\n"
            "Exposure time (microseconds): 2000 was not sent: the exposure time range could not be "
            "read (error code 12).\n"
            "Gain: whether 300 was applied is unknown: the driver reported a failure (error code 6), "
            "and the camera could not be read back.\n"
            "The window shows the settings the camera holds now.");
  // Only the exposure, at index 2, is replaced. The other three stay applied as asked, so the
  // result rests on the rounding alone: 2001 asked, 2000 held.
  SettingsApplyReport rounded = clamped;
  rounded.settings[2] = Report(Setting::Exposure, 2001, 2000, SettingOutcome::Rounded);
  EXPECT_TRUE(TookEverySettingAsAsked(rounded)) << "whole lines are what the exposure field keeps too";
  EXPECT_FALSE(TookEverySettingAsAsked(refused));
}

TEST(SettingsFileMessages, TheQuestionForAFileOfAnotherType) {
  // The version code 3 has no place in the question, which tells the cameras apart by type name
  // and type code.
  const SavedCamera saved{"ZC-L4096", 0x4096, 3};
  {
    LanguageScope chinese(Language::Chinese);
    EXPECT_EQ(OtherCameraTypeQuestion("/lines/line.json", saved, "ZC-L2048", 0x2048),
              "设置文件 line.json 是从 ZC-L4096 型摄像机（型号代码 0x4096）保存的，而连接的摄像机是 "
              "ZC-L2048 型（型号代码 0x2048）。\n仍要把文件中的设置发送到这台摄像机吗？");
  }
  LanguageScope english(Language::English);
  // Type codes are shown in hexadecimal with their 0x, and the path is again cut to the file's
  // name.
  EXPECT_EQ(OtherCameraTypeQuestion("/lines/line.json", saved, "ZC-L2048", 0x2048),
            "The settings file line.json was saved from a camera of type ZC-L4096 (type code 0x4096); "
            "the connected camera is of type ZC-L2048 (type code 0x2048).\n"
            "Send the file's settings to this camera anyway?");
}

}  // namespace
}  // namespace zelcam
