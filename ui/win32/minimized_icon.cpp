/*
 * Paints the icon through the caller's device context, which stays the caller's to release.
 */
#include "ui/win32/minimized_icon.h"

namespace zelcam::win32 {

void PaintMinimizedIcon(HWND window, HDC dc, const RECT& client, HICON icon) {
  SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // A client 37 wide and an icon 32 wide give x = 3.
  const IconOrigin at =
      MinimizedIconOrigin(client.right - client.left, client.bottom - client.top,
                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(dc, client.left + at.x, client.top + at.y, icon);
}

}  // namespace zelcam::win32
