// Where a minimized window draws its icon: centred in the client area, the
// odd pixel to the right and below.
#ifndef ZELCAM_UI_WIN32_MINIMIZED_ICON_H
#define ZELCAM_UI_WIN32_MINIMIZED_ICON_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zelcam::win32 {

struct IconOrigin {
  int x;
  int y;
};

constexpr IconOrigin MinimizedIconOrigin(int clientWidth, int clientHeight, int iconWidth,
                                         int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

// What a minimized window shows: its background erased by the window itself
// (WM_ICONERASEBKGND), then the icon, at its system size, at the origin above
// within client.
void PaintMinimizedIcon(HWND window, HDC dc, const RECT& client, HICON icon);

}  // namespace zelcam::win32

#endif
