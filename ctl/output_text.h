// Texts from the driver, made safe for where zelcam-ctl writes them.
#ifndef ZELCAM_CTL_OUTPUT_TEXT_H
#define ZELCAM_CTL_OUTPUT_TEXT_H

#include <string>

namespace zelcam::ctl {

// A JSON string literal, quotes included, of UTF-8 text.
std::string JsonText(const std::string& text);

// UTF-8 text for a terminal: control characters (C0, DEL and C1) and the
// backslash written as escapes, so a type name cannot move the cursor,
// recolour the terminal or pass itself off as another line.
std::string TerminalText(const std::string& text);

}  // namespace zelcam::ctl

#endif
