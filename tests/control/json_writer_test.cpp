// The JSON writer: whatever bytes a string holds (a driver's type name, a
// file's name), the text is JSON that reads back, and well-formed UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "control/json_reader.h"
#include "control/json_writer.h"
#include "driver/well_formed_utf8.h"

namespace zelcam {
namespace {

// Checks JsonString and JsonWriter by exact text. Each string case is escaped, compared, checked
// as UTF-8 and then read again with ReadJson, so writer and reader have to agree. readsAs differs
// from text where ill-formed bytes were replaced, since those cannot come back.
struct StringCase {
  const char* name;
  std::string text;
  std::string json;     // JsonString
  std::string readsAs;  // what the JSON reads back as
};

std::ostream& operator<<(std::ostream& out, const StringCase& c) { return out << c.name; }

class JsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, AreEscapedWellFormedAndReadBack) {
  const std::string json = JsonString(GetParam().text);
  EXPECT_EQ(json, GetParam().json);
  // WellFormedUtf8 has to hand the text back unchanged, which shows that no ill-formed byte got
  // through.
  EXPECT_EQ(WellFormedUtf8(json), json);
  JsonValue value;
  JsonError error;
  ASSERT_TRUE(ReadJson(json, value, error)) << JsonProblemText(error.problem);
  EXPECT_EQ(value.text, GetParam().readsAs);
}

// U+FFFD in UTF-8. As a std::string it can be joined to the literals below with +.
const std::string kReplacement = "\xef\xbf\xbd";

// "A\0B" is given its length, or the string would end at the zero byte. Controls below 0x20 are
// escaped, while 0x7f and a well-formed U+009B pass as they are. The two bytes of the cut
// character become one replacement, not two.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStrings,
    ::testing::Values(
        StringCase{"Plain", "ZC-L2048", "\"ZC-L2048\"", "ZC-L2048"},
        StringCase{"Chinese", "\xe7\x9b\xb8\xe6\x9c\xba", "\"\xe7\x9b\xb8\xe6\x9c\xba\"", "\xe7\x9b\xb8\xe6\x9c\xba"},
        StringCase{"FirstControl", std::string("A\0B", 3), "\"A\\u0000B\"", std::string("A\0B", 3)},
        StringCase{"LastC0Control", "A\x1f" "B", "\"A\\u001fB\"", "A\x1f" "B"},
        StringCase{"Delete", "A\x7f", "\"A\x7f\"", "A\x7f"},
        StringCase{"Csi", "A\xc2\x9b" "2J", "\"A\xc2\x9b" "2J\"", "A\xc2\x9b" "2J"},
        StringCase{"Quote", "A\"B", "\"A\\\"B\"", "A\"B"},
        StringCase{"Backslash", "A\\B", "\"A\\\\B\"", "A\\B"},
        // A file name in Latin-1, a byte no UTF-8 starts with, a cut character.
        StringCase{"Latin1", "caf\xe9.json", "\"caf" + kReplacement + ".json\"", "caf" + kReplacement + ".json"},
        StringCase{"LoneC1Byte", "A\x9b" "2J", "\"A" + kReplacement + "2J\"", "A" + kReplacement + "2J"},
        StringCase{"CutCharacter", "A\xe7\x9b", "\"A" + kReplacement + "\"", "A" + kReplacement}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriter, WritesOneLineOrTheOutermostMembersOnLines) {
  JsonWriter line;
  line.BeginObject()
      .Key("a").Number(-1)
      .Key("b").BeginArray().Number(1).String("x").Null().Boolean(true).EndArray()
      .Key("c").BeginObject().EndObject()
      .Key("d").BeginArray().EndArray()
      .EndObject();
  EXPECT_EQ(line.Text(), "{\"a\": -1, \"b\": [1, \"x\", null, true], \"c\": {}, \"d\": []}");

  // Only the outermost members get lines of their own, and the text ends in a newline. The inner
  // object stays on one line, and the default layout above adds no newline.
  JsonWriter lines(JsonWriter::Layout::MembersOnLines);
  lines.BeginObject()
      .Key("a").Boolean(false)
      .Key("b").BeginObject().Key("x").Number(2).Key("y").Number(3).EndObject()
      .EndObject();
  EXPECT_EQ(lines.Text(), "{\n  \"a\": false,\n  \"b\": {\"x\": 2, \"y\": 3}\n}\n");

  // The comma belongs between the two objects, not before the first key inside either, so the
  // writer has to keep its place at each level.
  JsonWriter array;
  array.BeginArray().BeginObject().Key("p").String("COM1").EndObject().BeginObject().EndObject().EndArray();
  EXPECT_EQ(array.Text(), "[{\"p\": \"COM1\"}, {}]");
}

}  // namespace
}  // namespace zelcam
