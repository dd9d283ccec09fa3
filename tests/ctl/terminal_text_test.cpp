// A text from the driver, a settings file or the command line on its way to
// a terminal: whatever bytes it holds, the terminal is never steered.
#include <gtest/gtest.h>

#include <string>

#include "ctl/terminal_text.h"

namespace zelcam::ctl {
namespace {

struct TerminalCase {
  const char* name;
  std::string text;
  std::string terminal;
};

std::ostream& operator<<(std::ostream& out, const TerminalCase& c) { return out << c.name; }

class TerminalTexts : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalTexts, EscapeWhatCouldSteerTheTerminal) {
  EXPECT_EQ(TerminalText(GetParam().text), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalTexts,
    ::testing::Values(
        TerminalCase{"Plain", "ZC-L2048", "ZC-L2048"},
        TerminalCase{"Chinese", "\xe7\x9b\xb8\xe6\x9c\xba", "\xe7\x9b\xb8\xe6\x9c\xba"},
        TerminalCase{"FirstControl", std::string("A\0B", 3), "A\\x00B"},
        TerminalCase{"Escape", "A\x1b]0;owned\x07", "A\\x1b]0;owned\\x07"},
        TerminalCase{"CarriageReturn", "A\rloaded", "A\\x0dloaded"},
        TerminalCase{"LastC0Control", "A\x1f" "B", "A\\x1fB"},
        TerminalCase{"Space", " ", " "},
        TerminalCase{"Delete", "A\x7f", "A\\x7f"},
        // U+0080 to U+009F, the C1 controls: U+009B is CSI, as ESC [.
        TerminalCase{"FirstC1Control", "A\xc2\x80" "B", "A\\u0080B"},
        TerminalCase{"Csi", "A\xc2\x9b" "2J", "A\\u009b2J"},
        TerminalCase{"LastC1Control", "A\xc2\x9f", "A\\u009f"},
        TerminalCase{"NoBreakSpaceIsNoControl", "A\xc2\xa0" "B", "A\xc2\xa0" "B"},
        TerminalCase{"Quote", "A\"B", "A\"B"},
        TerminalCase{"Backslash", "A\\B", "A\\\\B"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelcam::ctl
