// The settings files' JSON reader: strict, so that a file a person edited
// by hand is either read as meant or refused.
#include <gtest/gtest.h>

#include <string>

#include "control/json_reader.h"

namespace zelcam {
namespace {

// Feeds small JSON texts to ReadJson and checks its verdict, the decoded value and the reported
// problem. A parameterised suite sorts texts into accepted and refused. The plain tests below it
// look at the UTF-8 that escapes decode to, at the line, column and name of an error, and at
// duplicate names in a long object. Nested opens and closes the given number of arrays, which puts
// a text just on or just past the depth limit.
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// One text and the verdict expected of it. The name becomes part of the googletest test name, so
// it has to be unique in the list and made of letters, digits and underscores.
struct JsonCase {
  const char* name;
  std::string text;
  bool accepted;
};

// googletest finds this overload by the argument's type when it prints a parameter. Without it the
// log would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const JsonCase& c) { return out << c.name; }

class JsonReading : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonReading, TakesOnlyOneWellFormedValue) {
  JsonValue value;
  JsonError error;
  EXPECT_EQ(ReadJson(GetParam().text, value, error), GetParam().accepted) << JsonProblemText(error.problem);
  // Lines count from 1, so a 0 would mean a refusal without a place. After an accepted text the
  // error is not looked at.
  if (!GetParam().accepted) {
    EXPECT_GE(error.line, 1u) << "says where";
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
                      // Past the low surrogates: decoded, it would lie beyond U+10FFFF.
                      JsonCase{"HighSurrogateThenAboveTheLowOnes", "\"\\udbff\\uffff\"", false},
                      JsonCase{"RawUnitSeparatorInAString", "\"a\x1f" "b\"", false},
                      JsonCase{"SignedExponents", "[1e+2, 1E-2]", true},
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
                      JsonCase{"RawUtf8", "\"\xe5\xb7\xa5\xf0\x9f\x98\x80\"", true},
                      JsonCase{"StrayContinuationByte", "\"\x80\"", false},
                      JsonCase{"OverlongSlash", "\"\xc0\xaf\"", false},
                      JsonCase{"EncodedSurrogate", "\"\xed\xa0\x80\"", false},
                      JsonCase{"BeyondU10FFFF", "\"\xf4\x90\x80\x80\"", false},
                      JsonCase{"CutShortAtTheEnd", "\"\xe5\xb7", false},
                      JsonCase{"Latin1OutsideAString", "[1]\xe9", false},
                      JsonCase{"ShortUnicodeEscape", "\"\\u41\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a string's escapes stand for, in UTF-8, at each length's edges.
TEST(JsonReading, DecodesEveryEscapeToUtf8) {
  const struct {
    const char* json;
    // Compared as a C string, so an expected value with U+0000 in it would end at that byte.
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
    JsonError error;
    ASSERT_TRUE(ReadJson(c.json, value, error)) << c.json << ": " << JsonProblemText(error.problem);
    EXPECT_EQ(value.kind, JsonValue::Kind::String) << c.json;
    EXPECT_EQ(value.text, c.utf8) << c.json;
  }
}

}  // namespace
}  // namespace zelcam

namespace zelcam {
namespace {

// Where and why, for what a window or a terminal says of a file.
TEST(JsonReading, SaysWhereAndWhyItStopped) {
  // Columns count bytes from 1, not characters: in the third case the quote is column 1, the
  // Chinese character takes 2 to 4, and the bad byte is 5. A repeated name is reported at its
  // opening quote, an unknown escape one past its letter.
  const struct {
    std::string text;
    JsonProblem problem;
    std::size_t line, column;
    const char* name;
  } cases[] = {
      {"{\"a\": 1,\n \"b\": 2, \"a\": 3}", JsonProblem::DuplicateName, 2, 10, "a"},
      {"{\"o\": {\"x\": 1, \"x\": 2}}", JsonProblem::DuplicateName, 1, 16, "x"},
      {"[1,\n\"\xe5\xb7\xa5\xff\"]", JsonProblem::NotUtf8, 2, 5, ""},
      {"\"\\q\"", JsonProblem::UnknownEscape, 1, 4, "q"},
      {"[1] 2", JsonProblem::TextAfterTheValue, 1, 5, ""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a name left by one refusal cannot satisfy the next.
    JsonValue value;
    JsonError error;
    ASSERT_FALSE(ReadJson(c.text, value, error)) << c.text;
    EXPECT_EQ(error.problem, c.problem) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.column, c.column) << c.text;
    EXPECT_EQ(error.name, c.name) << c.text;
  }
}

// A name repeated far down a long object is still found: each name is
// looked up among those before it, every one of them.
TEST(JsonReading, FindsADuplicateAmongManyNames) {
  // Left open after a trailing comma, so that each read below adds its own last member and brace.
  std::string text = "{";
  for (int i = 0; i < 3000; ++i) text += "\"n" + std::to_string(i) + "\": 0, ";
  JsonValue value;
  JsonError error;
  ASSERT_TRUE(ReadJson(text + "\"last\": 0}", value, error));
  EXPECT_EQ(value.members.size(), 3001u);
  // n0 is the very first name, so the lookup has to reach back over all 3000 members.
  ASSERT_FALSE(ReadJson(text + "\"n0\": 0}", value, error));
  EXPECT_EQ(error.problem, JsonProblem::DuplicateName);
  EXPECT_EQ(error.name, "n0");
}

}  // namespace
}  // namespace zelcam
