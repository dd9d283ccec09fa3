// Texts from the driver, from a settings file or from the command line,
// made safe for the terminal zelcam-ctl writes them to.
#ifndef ZELCAM_CTL_TERMINAL_TEXT_H
#define ZELCAM_CTL_TERMINAL_TEXT_H

#include <string>

namespace zelcam::ctl {

// Control characters (C0, DEL and C1) and the backslash written as escapes,
// so a type name or a file cannot move the cursor, recolour or retitle the
// terminal, or pass itself off as another line.
std::string TerminalText(const std::string& text);

}  // namespace zelcam::ctl

#endif
