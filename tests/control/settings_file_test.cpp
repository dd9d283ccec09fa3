// The settings file as save writes it and load reads it: the exact text,
// everything a hand-edited file may hold that is taken, and every way a
// file is refused, with the reason a window can show in its own words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/settings_file.h"

namespace zelcam {
namespace {

// The exact bytes that save writes for the values in the first test, and the text most cases below
// are made from. Those cases replace fragments such as 20000, which stands here only once, and the
// refused ones state line and column numbers counted in this text, so a changed space or name here
// moves them.
constexpr const char kSaved[] =
    "{\n"
    "  \"format\": \"zelcam-settings\",\n"
    "  \"version\": 1,\n"
    "  \"camera\": {\"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 259},\n"
    "  \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 20000, \"gain\": 300}\n"
    "}\n";

// Replaces the first occurrence only. A fragment that is not found fails the check and returns the
// text unchanged; without that check, a case that expects the file to be taken would pass on the
// unedited file and test nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SettingsFile, IsWrittenAsTheFormatShowsIt) {
  // Mode 1 is written as "edge" and rate index 3 as 40, the fourth of 20, 25, 30, 40, 50, 60, 65,
  // 70: the file holds words and frames per second where the program holds indexes.
  EXPECT_EQ(WriteSettingsText({{"ZC-L2048", 8264, 259}, {1, 3, 20000, 300}}), kSaved);
}

// The type name is the driver's: any text, written so that it reads back.
TEST(SettingsFile, WhatIsWrittenReadsBackWhateverTheTypeName) {
  // Names the writer must escape, with quotes, a backslash, a newline and the control byte 0x1f,
  // and one of two three-byte UTF-8 characters that must come through whole.
  const std::string names[] = {"ZC-L2048", "ZC\"Q\"", "A\\B", "A\nB\x1f", "\xe7\x9b\xb8\xe6\x9c\xba", ""};
  for (const std::string& name : names) {
    // Goes through the rate indexes one by one, so an index written as one rate and read back as
    // another is caught, while rate % 2 alternates the two modes.
    for (int32_t rate = 0; rate < ZELCAM_FRAME_RATE_COUNT; ++rate) {
      // The two codes have no narrower range than a signed 32-bit number: a negative one and the
      // greatest one must both come back. Gain starts at its upper limit of 1023 and counts down,
      // so it stays allowed, and exposure differs from it throughout, so swapped fields would
      // show.
      const SettingsFile written{{name, -2, 0x7fffffff}, {rate % 2, rate, 20000 + rate, 1023 - rate}};
      SettingsFile read;
      SettingsProblem problem;
      // Stops here on a refusal, since the comparisons below would then look at values that were
      // not read from the file.
      ASSERT_TRUE(ReadSettingsText(WriteSettingsText(written), read, problem))
          << DescribeSettingsProblem(problem);
      EXPECT_EQ(read.camera.type, name);
      EXPECT_EQ(read.camera.typeCode, -2);
      EXPECT_EQ(read.camera.versionCode, 0x7fffffff);
      EXPECT_EQ(read.settings.mode, rate % 2);
      EXPECT_EQ(read.settings.rateIndex, rate);
      EXPECT_EQ(read.settings.exposureUs, 20000 + rate);
      EXPECT_EQ(read.settings.gain, 1023 - rate);
    }
  }
}

// What a person editing the file by hand may write, and the values at the
// edges of what the actions take.
TEST(SettingsFile, TakesWhatAHandEditedFileMayHold) {
  const std::string text = kSaved;
  std::string crlf;
  // Puts a carriage return before each newline and copies every other character as it is.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The order matters: the checks after the loop pick the lowest gain as cases[2] and no exposure
  // as cases[4], so a new case belongs at the end. The second case also lists the names in
  // reverse, which shows that their order is free, and the last pads the file with spaces up to
  // the limit itself, one byte less than the first refused case.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"CRLF line ends, as Notepad writes", crlf},
      {"tabs and no line ends", "{\"format\":\t\"zelcam-settings\",\"version\":1,\"settings\":{\"gain\":300,"
                                "\"exposure_us\":20000,\"rate_fps\":40,\"mode\":\"edge\"},\"camera\":{"
                                "\"version_code\":259,\"type_code\":8264,\"type\":\"ZC-L2048\"}}"},
      {"the lowest gain", Replaced(text, "\"gain\": 300", "\"gain\": 0")},
      {"the highest gain", Replaced(text, "\"gain\": 300", "\"gain\": 1023")},
      {"no exposure", Replaced(text, "20000", "0")},
      {"a type in escapes", Replaced(text, "\"ZC-L2048\"", "\"\\u005a\\u0043\"")},
      {"exactly the largest file", text + std::string(kSettingsFileMaxBytes - text.size(), ' ')},
  };
  for (const auto& [what, file] : cases) {
    SettingsFile read;
    SettingsProblem problem;
    // A refusal is reported and the loop goes on, so one run shows every case that fails.
    EXPECT_TRUE(ReadSettingsText(file, read, problem)) << what << ": " << DescribeSettingsProblem(problem);
  }
  SettingsFile read;
  SettingsProblem problem;
  // The loop shows only that these files are taken. Reading two of them again shows that a zero
  // arrives as the value zero and is not treated as a setting left out.
  ASSERT_TRUE(ReadSettingsText(cases[2].second, read, problem));
  EXPECT_EQ(read.settings.gain, 0);
  ASSERT_TRUE(ReadSettingsText(cases[4].second, read, problem));
  EXPECT_EQ(read.settings.exposureUs, 0);
}

// One file that must be refused, with each part of the problem it must leave behind.
struct RefusedCase {
  const char* name;
  std::string text;
  SettingsProblemCode code;
  // The object the problem lies in, "camera" or "settings", and empty when it concerns the top
  // level or the file as a whole.
  const char* section;
  const char* offending;  // the problem's name
  // The refused value as text, such as "1024" for the gain or "fast" for the mode. It is empty
  // where the value has the wrong type or does not fit 32 bits, and for a file that is too large
  // it holds the limit in KiB, "64".
  const char* value;
  const char* english;  // the whole English reason
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// its fields.
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, SaysWhichNameAndValueAndWhy) {
  const RefusedCase& c = GetParam();
  SettingsFile read;
  // A marker that differs from the 300 in the files. Many cases hold a valid gain next to the
  // fault, so a reader that stored settings as it went would overwrite the 77.
  read.settings.gain = 77;
  SettingsProblem problem;
  ASSERT_FALSE(ReadSettingsText(c.text, read, problem));
  // The code and its parts are checked apart from the English sentence, because a window that
  // words the reason itself builds on them alone.
  EXPECT_EQ(problem.code, c.code);
  EXPECT_EQ(problem.section, c.section);
  EXPECT_EQ(problem.name, c.offending);
  EXPECT_EQ(problem.value, c.value);
  EXPECT_EQ(DescribeSettingsProblem(problem), c.english);
  EXPECT_EQ(read.settings.gain, 77) << "a refused file changes nothing";
}

// A std::string, so that the cases can use size, substr and +.
const std::string kFile = kSaved;
using Code = SettingsProblemCode;

// Some expected results follow from counting. Cutting at 40 bytes leaves 33 for the first two
// lines and 7 of the third, so the unclosed string is reported at column 8, just past the end.
// 4294987296 less 2^32 is 20000, as is -4294947296 plus 2^32, so a reader that narrowed to 32 bits
// before checking would take both. Renaming "camera" to "kamera" leaves one name missing and one
// unknown, and the missing one is reported. The case names become test names, so they must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(
        RefusedCase{"OneByteTooLarge", kFile + std::string(kSettingsFileMaxBytes + 1 - kFile.size(), ' '),
                    Code::TooLarge, "", "", "64", "larger than 64 KiB, which no settings file is"},
        RefusedCase{"NotJson", "gain=5\n", Code::NotJson, "", "", "",
                    "not JSON: line 1, column 1: not a JSON value"},
        RefusedCase{"CutShort", kFile.substr(0, 40), Code::NotJson, "", "", "",
                    "not JSON: line 3, column 8: a string is not closed"},
        RefusedCase{"TypeNotUtf8", Replaced(kFile, "ZC-L2048", "ZC-L\xff"), Code::NotJson, "", "", "",
                    "not JSON: line 4, column 27: the text is not UTF-8"},
        RefusedCase{"TypeCutInsideACharacter", Replaced(kFile, "ZC-L2048", "ZC-\xe7\x9b"), Code::NotJson,
                    "", "", "", "not JSON: line 4, column 26: the text is not UTF-8"},
        RefusedCase{"ANameTwice", Replaced(kFile, "\"gain\": 300", "\"gain\": 300, \"gain\": 301"),
                    Code::NotJson, "", "", "",
                    "not JSON: line 5, column 83: \"gain\" appears twice"},
        RefusedCase{"AnArray", "[]", Code::NotAnObject, "", "", "",
                    "not a settings file: the file is not a JSON object"},
        RefusedCase{"AnotherFormat", Replaced(kFile, "zelcam-settings", "other"), Code::NotThisFormat,
                    "", "", "", "not a settings file: \"format\" is not \"zelcam-settings\""},
        RefusedCase{"ALaterVersion", Replaced(kFile, "\"version\": 1", "\"version\": 2"),
                    Code::VersionUnknown, "", "version", "2",
                    "format version 2 is unknown; this program reads version 1"},
        RefusedCase{"AnEarlierVersion", Replaced(kFile, "\"version\": 1", "\"version\": 0"),
                    Code::VersionUnknown, "", "version", "0",
                    "format version 0 is unknown; this program reads version 1"},
        RefusedCase{"VersionAsText", Replaced(kFile, "\"version\": 1", "\"version\": \"1\""),
                    Code::VersionNotANumber, "", "", "", "\"version\" is missing or not a whole number"},
        RefusedCase{"NoCamera", Replaced(kFile, "\"camera\"", "\"kamera\""), Code::NameMissing, "",
                    "camera", "", "the file has no \"camera\""},
        RefusedCase{"AnUnknownTopName", Replaced(kFile, "\"version\": 1,", "\"version\": 1, \"note\": 0,"),
                    Code::NameUnknown, "", "note", "", "the file has an unknown name \"note\""},
        RefusedCase{"CameraNotAnObject",
                    Replaced(kFile, "{\"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 259}", "7"),
                    Code::NotAnObject, "camera", "", "",
                    "not a settings file: \"camera\" is not a JSON object"},
        RefusedCase{"NoGain", Replaced(kFile, ", \"gain\": 300", ""), Code::NameMissing, "settings",
                    "gain", "", "\"settings\" has no \"gain\""},
        RefusedCase{"AnUnknownSetting", Replaced(kFile, "\"gain\": 300", "\"gain\": 300, \"colour\": 1"),
                    Code::NameUnknown, "settings", "colour", "",
                    "\"settings\" has an unknown name \"colour\""},
        RefusedCase{"GainTooHigh", Replaced(kFile, "\"gain\": 300", "\"gain\": 1024"),
                    Code::GainOutOfBounds, "settings", "gain", "1024",
                    "gain 1024: a whole number from 0 to 1023 is allowed"},
        RefusedCase{"GainNegative", Replaced(kFile, "\"gain\": 300", "\"gain\": -1"),
                    Code::GainOutOfBounds, "settings", "gain", "-1",
                    "gain -1: a whole number from 0 to 1023 is allowed"},
        RefusedCase{"GainAsText", Replaced(kFile, "\"gain\": 300", "\"gain\": \"300\""),
                    Code::NotAWholeNumber, "settings", "gain", "",
                    "\"gain\" is not a whole number within 32 bits"},
        RefusedCase{"AFraction", Replaced(kFile, "20000", "2000.5"), Code::NotAWholeNumber,
                    "settings", "exposure_us", "", "\"exposure_us\" is not a whole number within 32 bits"},
        // strtoll would read "2e4" as 2.
        RefusedCase{"AnExponent", Replaced(kFile, "20000", "2e4"), Code::NotAWholeNumber,
                    "settings", "exposure_us", "", "\"exposure_us\" is not a whole number within 32 bits"},
        RefusedCase{"AnUpperCaseExponent", Replaced(kFile, "\"gain\": 300", "\"gain\": 3E2"),
                    Code::NotAWholeNumber, "settings", "gain", "",
                    "\"gain\" is not a whole number within 32 bits"},
        RefusedCase{"BeyondThirtyTwoBits", Replaced(kFile, "20000", "2147483648"),
                    Code::NotAWholeNumber, "settings", "exposure_us", "",
                    "\"exposure_us\" is not a whole number within 32 bits"},
        RefusedCase{"WrappingToAGoodValue", Replaced(kFile, "20000", "4294987296"),
                    Code::NotAWholeNumber, "settings", "exposure_us", "",
                    "\"exposure_us\" is not a whole number within 32 bits"},
        RefusedCase{"WrappingFromBelowToAGoodValue", Replaced(kFile, "20000", "-4294947296"),
                    Code::NotAWholeNumber, "settings", "exposure_us", "",
                    "\"exposure_us\" is not a whole number within 32 bits"},
        RefusedCase{"ANegativeExposure", Replaced(kFile, "20000", "-1"), Code::ExposureNegative,
                    "settings", "exposure_us", "-1",
                    "exposure_us -1: 0 or more microseconds is allowed"},
        RefusedCase{"ARateNotInTheList", Replaced(kFile, "\"rate_fps\": 40", "\"rate_fps\": 45"),
                    Code::RateNotListed, "settings", "rate_fps", "45",
                    "rate_fps 45: one of 20, 25, 30, 40, 50, 60, 65, 70 frames per second is allowed"},
        RefusedCase{"AnUnknownMode", Replaced(kFile, "\"edge\"", "\"fast\""), Code::ModeUnknown,
                    "settings", "mode", "fast", "mode \"fast\": continuous or edge is allowed"},
        RefusedCase{"AModeAsANumber", Replaced(kFile, "\"edge\"", "2"), Code::NotAString,
                    "settings", "mode", "", "\"mode\" is not a string"},
        RefusedCase{"ATypeAsANumber", Replaced(kFile, "\"ZC-L2048\"", "2048"), Code::NotAString,
                    "camera", "type", "", "\"type\" is not a string"},
        RefusedCase{"ATypeCodeAsText", Replaced(kFile, "8264", "\"8264\""), Code::NotAWholeNumber,
                    "camera", "type_code", "", "\"type_code\" is not a whole number within 32 bits"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason's texts from the file reach the user through the filter of
// where they are shown: a name can steer no terminal.
TEST(SettingsProblem, ShowsTheFilesTextsThroughTheCallersFilter) {
  SettingsFile read;
  SettingsProblem problem;
  // The control characters are written as JSON escapes because the reader refuses raw ones inside
  // a string; only in this form do they get as far as being a name.
  ASSERT_FALSE(ReadSettingsText(Replaced(kFile, "\"gain\": 300", "\"gain\": 300, \"\\u001b]0;x\\u0007\": 1"),
                                read, problem));
  ASSERT_EQ(problem.code, Code::NameUnknown);
  // The problem keeps the decoded bytes unfiltered, so whoever shows them has to pass a filter.
  EXPECT_EQ(problem.name, "\x1b]0;x\x07");
  // Returns the length in place of the text, so the result proves that the filter received each
  // text whole and that nothing went around it: "settings" has 8 bytes and the name 6.
  const auto shown = [](const std::string& text) { return "<" + std::to_string(text.size()) + ">"; };
  // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
  EXPECT_EQ(DescribeSettingsProblem(problem, +shown), "\"<8>\" has an unknown name \"<6>\"");
  // Another language's wording, filled the same way.
  EXPECT_EQ(FillInProblem("{where}：未知名称 {name}", problem, +shown), "\"<8>\"：未知名称 <6>");
}

}  // namespace
}  // namespace zelcam
