// Writing a file that may already hold something worth keeping.
#ifndef ZELCAM_CTL_FILE_REPLACE_H
#define ZELCAM_CTL_FILE_REPLACE_H

#include <string>

namespace zelcam::ctl {

// Puts text in path as a whole: written beside it under another name,
// flushed to the disk, then renamed over it. A write that fails (a full
// disk, a quota) leaves the file that was there as it was and no partial
// copy behind. False with the reason in error.
bool ReplaceFileContents(const std::string& path, const std::string& text, std::string& error);

}  // namespace zelcam::ctl

#endif
