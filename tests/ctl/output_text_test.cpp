// A driver's type name on its way to a terminal and into JSON: whatever
// bytes it holds, the terminal is never steered and the JSON stays valid.
#include <gtest/gtest.h>

#include <string>

#include "ctl/json_reader.h"
#include "ctl/output_text.h"

namespace zelcam::ctl {
namespace {

struct OutputCase {
  const char* name;
  std::string text;      // UTF-8, as the binding gives it
  std::string terminal;  // TerminalText
  std::string json;      // JsonText
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

class OutputText : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputText, EscapesWhatCouldSteerTheTerminalOrBreakTheJson) {
  EXPECT_EQ(TerminalText(GetParam().text), GetParam().terminal);
  EXPECT_EQ(JsonText(GetParam().text), GetParam().json);
  // And the JSON reads back as the text it was made from.
  JsonValue value;
  std::string error;
  ASSERT_TRUE(ReadJson(JsonText(GetParam().text), value, error)) << error;
  EXPECT_EQ(value.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OutputText,
    ::testing::Values(
        OutputCase{"Plain", "ZC-L2048", "ZC-L2048", "\"ZC-L2048\""},
        OutputCase{"Chinese", "\xe7\x9b\xb8\xe6\x9c\xba", "\xe7\x9b\xb8\xe6\x9c\xba",
                   "\"\xe7\x9b\xb8\xe6\x9c\xba\""},
        OutputCase{"FirstControl", std::string("A\0B", 3), "A\\x00B", "\"A\\u0000B\""},
        OutputCase{"LastC0Control", "A\x1f" "B", "A\\x1fB", "\"A\\u001fB\""},
        OutputCase{"Space", " ", " ", "\" \""},
        OutputCase{"Delete", "A\x7f", "A\\x7f", "\"A\x7f\""},
        // U+0080 to U+009F, the C1 controls: U+009B is CSI, as ESC [.
        OutputCase{"FirstC1Control", "A\xc2\x80" "B", "A\\u0080B", "\"A\xc2\x80" "B\""},
        OutputCase{"Csi", "A\xc2\x9b" "2J", "A\\u009b2J", "\"A\xc2\x9b" "2J\""},
        OutputCase{"LastC1Control", "A\xc2\x9f", "A\\u009f", "\"A\xc2\x9f\""},
        OutputCase{"NoBreakSpaceIsNoControl", "A\xc2\xa0" "B", "A\xc2\xa0" "B",
                   "\"A\xc2\xa0" "B\""},
        OutputCase{"Quote", "A\"B", "A\"B", "\"A\\\"B\""},
        OutputCase{"Backslash", "A\\B", "A\\\\B", "\"A\\\\B\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelcam::ctl
