// The dialogs at the DPI of the monitor they are on. Windows lays a dialog
// out for the DPI it is made at; moved to a monitor of another DPI
// (WM_DPICHANGED), it is laid out again here from its template: its font
// at the new size, every control where the template puts it, the dialog
// sized to the template, its icons at the new size. Windows 10 1703 and on
// would do much of this itself; it is left to this instead, so that every
// version that tells a window of a new DPI scales it alike.
#ifndef ZELCAM_UI_WIN32_DPI_SCALING_H
#define ZELCAM_UI_WIN32_DPI_SCALING_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "res/dialog_template.h"
#include "ui/win32/icon_set.h"

namespace zelcam::win32 {

// The DPI window is shown at: its monitor's (Windows 10 1607 and on), else
// the system's.
UINT WindowDpi(HWND window);

// A system metric (SM_CXICON, SM_CXSMICON, ...) at dpi.
int MetricForDpi(int metric, UINT dpi);

// The font's dialog base units, as the dialog manager takes them: the
// average width of the Latin letters and the font's height.
SIZE DialogBaseUnits(HFONT font);

class DialogDpiScaler {
 public:
  DialogDpiScaler() = default;
  ~DialogDpiScaler();
  DialogDpiScaler(const DialogDpiScaler&) = delete;
  DialogDpiScaler& operator=(const DialogDpiScaler&) = delete;

  // For dialog, made from template dialogId at the DPI it is shown at.
  void Attach(HWND dialog, int dialogId);
  UINT dpi() const { return dpi_; }

  // The window's size at dpi (WM_GETDPISCALEDSIZE); false when the dialog
  // has no template.
  bool ScaledSize(UINT dpi, SIZE& size) const;
  // Lays the dialog out for dpi, its top left corner where suggested puts
  // it (WM_DPICHANGED), and shows each icon control's icon from icons at
  // the new size. Nothing changes when its controls are not the template's.
  void Rescale(UINT dpi, const RECT& suggested, IconSet& icons);

 private:
  HWND dialog_ = nullptr;
  const res::DialogTemplate* layout_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  HFONT font_ = nullptr;  // ours, once a rescale made one
};

}  // namespace zelcam::win32

#endif
