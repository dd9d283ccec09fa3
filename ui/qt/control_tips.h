// The tooltips of the controls that have one, kept inside their window: Qt
// shows a plain-text tip on one line, however long, and wherever the mouse
// puts it.
#ifndef ZELCAM_UI_QT_CONTROL_TIPS_H
#define ZELCAM_UI_QT_CONTROL_TIPS_H

#include <QFont>
#include <QString>
#include <QWidget>

namespace zelcam::ui {

// text in lines of font that are at most width pixels wide, broken between
// words, or between any two characters where a language has no spaces
// (Chinese), as Unicode's line-breaking rules allow.
QString BreakIntoLines(const QString& text, const QFont& font, int width);

// Gives widget the tip and shows it, when the mouse rests on widget, in
// lines that fit a window windowWidth pixels wide, below the mouse as Qt
// does but moved across so that it lies within widget's window.
void SetTipInsideWindow(QWidget& widget, const QString& tip, int windowWidth);

}  // namespace zelcam::ui

#endif
