// Icons of this executable's resources at the sizes the screen asks for,
// each loaded once and kept until the set goes: a window on a monitor of
// another DPI needs the same icon at another size, which a shared icon
// (LR_SHARED) would not give it.
#ifndef ZELCAM_UI_WIN32_ICON_SET_H
#define ZELCAM_UI_WIN32_ICON_SET_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <map>
#include <utility>

namespace zelcam::win32 {

class IconSet {
 public:
  IconSet() = default;
  ~IconSet();
  IconSet(const IconSet&) = delete;
  IconSet& operator=(const IconSet&) = delete;

  // Icon id at size x size pixels, from its image of that size or the
  // nearest one; null when there is no such icon. Valid while the set is.
  HICON Get(int id, int size);

 private:
  std::map<std::pair<int, int>, HICON> icons_;
};

}  // namespace zelcam::win32

#endif
