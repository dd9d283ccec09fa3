// The panel's boxes, in the platform's look and the window's language: one
// that the user acknowledges, and a yes/no question.
#ifndef ZELCAM_UI_QT_MESSAGE_BOXES_H
#define ZELCAM_UI_QT_MESSAGE_BOXES_H

#include <QString>
#include <QWidget>

namespace zelcam::ui {

// A modal box with one acknowledge button, over parent.
void ShowMessageBox(QWidget& parent, const QString& text);

// A modal yes/no box over parent; true for yes. No is the default button,
// so that a hurried Enter changes nothing.
bool AskYesNo(QWidget& parent, const QString& text);

// A box waits for the user, not for the camera: the arrow for as long as
// one is up, even inside an action that shows the wait cursor.
class ArrowWhileBoxWaits {
 public:
  ArrowWhileBoxWaits();
  ~ArrowWhileBoxWaits();
  ArrowWhileBoxWaits(const ArrowWhileBoxWaits&) = delete;
  ArrowWhileBoxWaits& operator=(const ArrowWhileBoxWaits&) = delete;

 private:
  bool overBusy_;
};

}  // namespace zelcam::ui

#endif
