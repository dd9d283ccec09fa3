// The settings files' JSON reader: strict, so that a file a person edited
// by hand is either read as meant or refused.
#include <gtest/gtest.h>

#include <string>

#include "ctl/json_reader.h"

namespace zelcam::ctl {
namespace {

// Nested(2) gives "[[]]": the innermost array is empty, so the number of levels is exactly the
// depth.
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

struct JsonCase {
  const char* name;
  std::string text;
  bool accepted;
};

std::ostream& operator<<(std::ostream& out, const JsonCase& c) { return out << c.name; }

class JsonReading : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonReading, TakesOnlyOneWellFormedValue) {
  JsonValue value;
  std::string error;
  // The two outcomes are compared, so a text wrongly taken fails as well as one wrongly refused;
  // for the latter the reader's own reason is printed.
  EXPECT_EQ(ReadJson(GetParam().text, value, error), GetParam().accepted) << error;
  if (!GetParam().accepted) {
    // rfind with start position 0 can match only at the beginning, so this asks whether the error
    // starts with "line ".
    EXPECT_EQ(error.rfind("line ", 0), 0u) << "says where: " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReading,
    ::testing::Values(JsonCase{"SixteenLevels", Nested(16), true},
                      JsonCase{"SeventeenLevels", Nested(17), false},
                      JsonCase{"SeventeenLevelsOfObjects",
                               std::string("{\"a\": ") + Nested(16) + "}", false},
                      JsonCase{"RawTabInAString", "\"a\tb\"", false},
                      JsonCase{"RawNewlineInAString", "\"a\nb\"", false},
                      JsonCase{"HighSurrogateThenALetter", "\"\\ud83d\\u0041\"", false},
                      JsonCase{"HighSurrogateThenAnotherHigh", "\"\\ud83d\\ud83d\"", false},
                      JsonCase{"LoneLowSurrogate", "\"\\ude00\"", false},
                      JsonCase{"LeadingZero", "012", false},
                      JsonCase{"NegativeLeadingZero", "-012", false},
                      JsonCase{"Zero", "0", true},
                      JsonCase{"NegativeZero", "-0", true},
                      JsonCase{"ZeroFraction", "0.5", true},
                      JsonCase{"BareMinus", "-", false},
                      JsonCase{"EmptyExponent", "1e", false},
                      JsonCase{"TrailingComma", "[1,]", false},
                      JsonCase{"TwoValues", "1 2", false},
                      JsonCase{"UnknownEscape", "\"\\x41\"", false},
                      JsonCase{"ShortUnicodeEscape", "\"\\u41\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a string's escapes stand for, in UTF-8, at each length's edges.
TEST(JsonReading, DecodesEveryEscapeToUtf8) {
  // The edges are where UTF-8 grows by a byte: 7f and 80, 7ff and 800, ffff and 10000, then the
  // last code point, 10ffff. Above ffff a surrogate pair is joined: d800 with dc00 gives 0x10000 +
  // 0 * 0x400 + 0, written f0 90 80 80. Hex digits appear in both cases.
  const struct {
    const char* json;
    const char* utf8;
  } cases[] = {
      {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", "\" \\ / \b \f \n \r \t"},
      {"\"\\u0041\\u007f\"", "A\x7f"},
      {"\"\\u0080\\u07FF\"", "\xc2\x80\xdf\xbf"},
      {"\"\\u0800\\uffff\"", "\xe0\xa0\x80\xef\xbf\xbf"},
      {"\"\\ud800\\udc00\"", "\xf0\x90\x80\x80"},
      {"\"\\udbff\\udfff\"", "\xf4\x8f\xbf\xbf"},
      {"\"\\u5DE5\xe4\xbd\x9c\"", "\xe5\xb7\xa5\xe4\xbd\x9c"},  // 工作, escaped and as is
  };
  for (const auto& c : cases) {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ReadJson(c.json, value, error)) << c.json << ": " << error;
    // Checks the kind too, as the text alone would not show that the value was read as a string.
    EXPECT_EQ(value.kind, JsonValue::Kind::String) << c.json;
    EXPECT_EQ(value.text, c.utf8) << c.json;
  }
}

}  // namespace
}  // namespace zelcam::ctl
