/*
 * Turns a command-line file name into a path, and into UTF-8 through that path; outside Windows
 * the bytes are not converted.
 */
#include "ctl/file_argument.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zelcam::ctl {

std::filesystem::path FilePathFromArgument(const std::string& argument) {
#if defined(_WIN32)
  // The first call only measures. The size is passed, so no terminating null is counted and the
  // string ends up exactly as long as the name.
  const int length = MultiByteToWideChar(CP_ACP, 0, argument.data(), static_cast<int>(argument.size()),
                                         nullptr, 0);
  // An empty argument or a failed conversion gives length 0, and so an empty path.
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, argument.data(), static_cast<int>(argument.size()), wide.data(),
                        length);
  return std::filesystem::path(wide);
#else
  return std::filesystem::path(argument);
#endif
}

std::string FileArgumentInUtf8(const std::string& argument) {
#if defined(_WIN32)
  const std::wstring wide = FilePathFromArgument(argument).native();
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                         0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
  return text;
#else
  return argument;
#endif
}

}  // namespace zelcam::ctl
