/*
 * Icons are cached by id and pixel size, and the cache owns their handles.
 */
#include "ui/win32/icon_set.h"

namespace zelcam::win32 {

IconSet::~IconSet() {
  for (auto& [key, icon] : icons_)
    if (icon != nullptr) DestroyIcon(icon);
}

HICON IconSet::Get(int id, int size) {
  const auto key = std::make_pair(id, size);
  auto found = icons_.find(key);
  if (found != icons_.end()) return found->second;
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
  // A failed load is kept as null too, so it is not tried again.
  icons_.emplace(key, icon);
  return icon;
}

}  // namespace zelcam::win32
