/*
 * Words a file problem by table lookup, filling in the system's reason where the text has a place
 * for it.
 */
#include <array>
#include <cstddef>

#include "control/file_replace.h"

namespace zelcam {
namespace {

constexpr std::array<const char*, static_cast<std::size_t>(FileProblemCode::Count)> kTexts = {
    "",
    "the file is write-protected",
    "a pipe or device of another user in a shared folder is not written to",
    "a new copy could not be given the owner of the file it would replace",
    "{detail}",
};

}  // namespace

const char* FileProblemText(FileProblemCode code) {
  // A negative code wraps to a huge index, so one comparison rejects both ends.
  const auto index = static_cast<std::size_t>(code);
  return index < kTexts.size() ? kTexts[index] : "";
}

std::string DescribeFileProblem(const FileProblem& problem) {
  std::string text = FileProblemText(problem.code);
  const std::size_t at = text.find("{detail}");
  // 8 is the length of "{detail}"; a text without it ignores problem.detail.
  if (at != std::string::npos) text.replace(at, 8, problem.detail);
  return text;
}

}  // namespace zelcam
