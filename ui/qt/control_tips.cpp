#include "ui/qt/control_tips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <algorithm>

namespace zelcam::ui {
namespace {

// How far right of the point it is given Qt puts a tip.
constexpr int kTipOffset = 2;
// How far in from the window's sides a tip stays.
constexpr int kTipInset = 4;

// The width of Qt's tip window for text: a label set up as Qt sets up its
// tip (its font, a margin of one pixel and the style's frame, an indent of
// one), and one pixel more.
int TipWindowWidth(const QString& text) {
  QLabel label;
  label.setFont(QToolTip::font());
  label.setMargin(1 + QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth));
  label.setIndent(1);
  label.setText(text);
  return label.sizeHint().width() + 1;
}

// tip in lines whose tip window is at most width wide.
QString LinesThatFit(const QString& tip, int width) {
  const QFont font = QToolTip::font();
  const int chrome = TipWindowWidth(QString());
  QString lines = BreakIntoLines(tip, font, width - chrome);
  // A line's drawn extent may pass its advance by a pixel or two.
  for (int lineWidth = width - chrome; lineWidth > width / 4 && TipWindowWidth(lines) > width;
       lineWidth -= 2)
    lines = BreakIntoLines(tip, font, lineWidth);
  return lines;
}

// Shows the tip of the widget it watches within that widget's window, in
// lines that fit it. The lines are broken when the tip is first shown, not
// when the window is built: measuring them loads the tip's font and its
// fallbacks for Chinese, which cost the window a tenth of its start-up
// time and memory.
class TipInsideWindow : public QObject {
 public:
  TipInsideWindow(QWidget* widget, int windowWidth) : QObject(widget), windowWidth_(windowWidth) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::ToolTip || widget == nullptr || widget->toolTip().isEmpty())
      return false;
    if (tip_ != widget->toolTip()) {
      tip_ = widget->toolTip();
      lines_ = LinesThatFit(tip_, windowWidth_ - 2 * kTipInset);
    }
    QWidget* window = widget->window();
    const int windowLeft = window->mapToGlobal(QPoint()).x();
    const int tipWidth = TipWindowWidth(lines_);
    QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    at.setX(std::min(at.x(), windowLeft + window->width() - kTipInset - tipWidth - kTipOffset));
    at.setX(std::max(at.x(), windowLeft + kTipInset - kTipOffset));
    QToolTip::showText(at, lines_, widget);
    return true;
  }

 private:
  int windowWidth_;
  QString tip_;    // the widget's tip when lines_ were made of it
  QString lines_;  // tip_ broken into lines
};

}  // namespace

QString BreakIntoLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The space a line ends on takes no room of its own.
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

void SetTipInsideWindow(QWidget& widget, const QString& tip, int windowWidth) {
  widget.setToolTip(tip);
  widget.installEventFilter(new TipInsideWindow(&widget, windowWidth));
}

}  // namespace zelcam::ui
