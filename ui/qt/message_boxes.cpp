#include "ui/qt/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam::ui {
namespace {

QString ResourceString(int id) { return QString::fromUtf8(res::LoadResourceString(id)); }

}  // namespace

void ShowMessageBox(QWidget& parent, const QString& text) {
  // Every box the panel shows asks the user to look at something.
  QMessageBox box(QMessageBox::Warning, parent.windowTitle(), text, QMessageBox::Ok, &parent);
  // Texts from a file or a driver are shown as they stand, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setFont(parent.font());
  box.button(QMessageBox::Ok)->setText(ResourceString(IDS_OK));
  box.exec();
}

bool AskYesNo(QWidget& parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, parent.windowTitle(), text,
                  QMessageBox::Yes | QMessageBox::No, &parent);
  box.setTextFormat(Qt::PlainText);
  box.setFont(parent.font());
  box.button(QMessageBox::Yes)->setText(ResourceString(IDS_YES));
  box.button(QMessageBox::No)->setText(ResourceString(IDS_NO));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

ArrowWhileBoxWaits::ArrowWhileBoxWaits() : overBusy_(QApplication::overrideCursor() != nullptr) {
  if (overBusy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
}

ArrowWhileBoxWaits::~ArrowWhileBoxWaits() {
  if (overBusy_) QApplication::restoreOverrideCursor();
}

}  // namespace zelcam::ui
