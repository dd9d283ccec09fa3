// The controls' names and descriptions for screen readers, from the table
// in res/, through Qt's accessibility interfaces.
#ifndef ZELCAM_UI_QT_ACCESSIBLE_NAMES_H
#define ZELCAM_UI_QT_ACCESSIBLE_NAMES_H

#include <QString>
#include <QWidget>

namespace zelcam::ui {

// Names widget, control controlId of dialog dialogId, for what it shows
// now (its text, or the icon shownIconId). A control without an entry in
// the table keeps Qt's own name.
void SetAccessibleName(QWidget& widget, int dialogId, int controlId, const QString& shownText,
                       int shownIconId = 0);

// Its tooltip, which is also its accessible description, when it has one;
// the tip shown within its window, windowWidth pixels wide.
void SetControlTip(QWidget& widget, int dialogId, int controlId, int windowWidth);

// Makes a combo box's accessible name its own (see the .cpp); call before
// the first combo box is made.
void UseComboBoxAccessibleNames();

}  // namespace zelcam::ui

#endif
