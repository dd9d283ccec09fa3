/*
 * Picks the font for a dialog and scales the template's dialog units to pixels by it. DialogUnits
 * measures the font once, in its constructor, and every conversion then goes through MulDiv with
 * the two stored base sizes. Build it from the font the dialog shows, or controls and text stop
 * matching in size.
 */
#include "ui/qt/dialog_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace zelcam::ui {
namespace {

// Song-style faces with the same metrics and look as the template's.
const char* const kSongFaces[] = {"宋体",           "SimSun",        "NSimSun",
                                  "AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK",
                                  "AR PL UMing TW MBE"};

// Rounds like the Windows MulDiv.
int MulDiv(int number, int numerator, int denominator) {
  // Half the denominator, added away from zero, makes the truncating division round to nearest: 7
  // * 6 / 4 gives 11, and -7 * 6 / 4 gives -11.
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

QFont ChooseDialogFont(const char* face, int points) {
  const QStringList installed = QFontDatabase::families();
  QString family;
  if (installed.contains(QString::fromUtf8(face))) family = QString::fromUtf8(face);
  for (const char* song : kSongFaces) {
    if (!family.isEmpty()) break;
    if (installed.contains(QString::fromUtf8(song))) family = QString::fromUtf8(song);
  }
  if (family.isEmpty()) {
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (!chinese.isEmpty()) family = chinese.first();
  }
  // With no family found, the application's default font is used, at the same points.
  QFont font = family.isEmpty() ? QFont() : QFont(family);
  font.setPointSize(points);
  return font;
}

DialogUnits::DialogUnits(const QFont& font, const QPaintDevice* device) {
  const QFontMetrics metrics(font, device);
  // The dialog manager's average width: the 52 Latin letters, halved and
  // rounded up.
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A width of 338 gives 13 per letter, then (13 + 1) / 2 = 7.
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const { return MulDiv(units, baseX_, 4); }

int DialogUnits::ToPixelsY(int units) const { return MulDiv(units, baseY_, 8); }

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

}  // namespace zelcam::ui
