/*
 * Turns a UTF-8 path into UTF-16, measuring first, then filling.
 */
#include <windows.h>

#include "support/build_tree.h"

namespace zelcam::testing::build_tree {

std::wstring Wide(const char* path) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  // 0 means the conversion failed, 1 an empty path.
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), length);
  // Drops the counted terminating zero: "abc" measures 4, keeps 3.
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

}  // namespace zelcam::testing::build_tree
