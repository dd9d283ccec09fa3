// Makes the Qt widgets of a dialog from its template.
#ifndef ZELCAM_UI_QT_DIALOG_BUILDER_H
#define ZELCAM_UI_QT_DIALOG_BUILDER_H

#include <QDialog>
#include <QMap>
#include <QWidget>

#include "res/dialog_template.h"

namespace zelcam::ui {

// The widgets of a built dialog by control id.
class BuiltDialog {
 public:
  template <typename Widget>
  Widget* control(int id) const {
    return qobject_cast<Widget*>(controls_.value(id, nullptr));
  }
  void add(int id, QWidget* widget) { controls_.insert(id, widget); }

 private:
  QMap<int, QWidget*> controls_;
};

// The property that carries a widget's control id.
inline constexpr char kControlIdProperty[] = "controlId";

// Lays the controls of template templateId out on dialog in dialog units of its font,
// in template order (which is also the tab order), fixes its size and sets
// its caption and window decorations, all in the current language.
// Controls with an id are named by it ("1000") and carry it in
// kControlIdProperty; they get their accessible names and tooltips from the
// table in res/, the tooltips broken into lines that fit the dialog's width.
// An id without a template builds nothing.
BuiltDialog BuildDialog(QDialog& dialog, int templateId);

// The icon of a resource id: 128 the application, 130 and 131 the status.
QIcon ResourceIcon(int id);
QPixmap ResourcePixmap(int id);

}  // namespace zelcam::ui

#endif
