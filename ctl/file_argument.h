// A file name from the command line as the file functions take it: on
// Windows the arguments come in the ANSI code page.
#ifndef ZELCAM_CTL_FILE_ARGUMENT_H
#define ZELCAM_CTL_FILE_ARGUMENT_H

#include <filesystem>
#include <string>

namespace zelcam::ctl {

std::filesystem::path FilePathFromArgument(const std::string& argument);

// The same name in UTF-8, for the JSON output (on POSIX the bytes as given).
std::string FileArgumentInUtf8(const std::string& argument);

}  // namespace zelcam::ctl

#endif
