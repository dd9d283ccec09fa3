// The dialog font and the dialog units it defines.
#ifndef ZELCAM_UI_QT_DIALOG_FONT_H
#define ZELCAM_UI_QT_DIALOG_FONT_H

#include <QFont>
#include <QPaintDevice>
#include <QRect>

namespace zelcam::ui {

// The template's face when installed; otherwise a Song-style CJK font, then
// any font that has Chinese, so no text ever shows as boxes.
QFont ChooseDialogFont(const char* face, int points);

// Pixels per dialog unit, as the Windows dialog manager derives them from
// the dialog font: 4 horizontal units are one average character width, 8
// vertical units one character height. Measured on the device the dialog
// is drawn on, whose resolution its widgets' text follows.
class DialogUnits {
 public:
  DialogUnits(const QFont& font, const QPaintDevice* device);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(int x, int y, int width, int height) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace zelcam::ui

#endif
