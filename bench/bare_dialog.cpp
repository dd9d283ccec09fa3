// The floor for start-up: a Qt program that shows a dialog with the panel's
// controls, placed by hand from the same template at fixed dialog units,
// and nothing else: no font search, no builder, no camera control.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace {

QWidget* PlainWidget(const zelcam::res::ControlTemplate& control, QWidget* parent) {
  using K = zelcam::res::ControlKind;
  const QString text = QString::fromUtf8(zelcam::res::ControlText(control));
  switch (control.kind) {
    case K::GroupBox: return new QGroupBox(text, parent);
    case K::DropDownList:
    case K::DropDownCombo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(control.kind == K::DropDownCombo);
      for (std::size_t i = 0; i < control.itemCount; ++i)
        combo->addItem(QString::fromUtf8(control.items[i]));
      return combo;
    }
    case K::Edit: return new QLineEdit(QStringLiteral("0"), parent);
    case K::PushButton:
    case K::DefaultPushButton: return new QPushButton(text, parent);
    case K::AutoRadioButton: return new QRadioButton(text, parent);
    case K::Icon:
    case K::Text: return new QLabel(text, parent);
  }
  return new QWidget(parent);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const zelcam::res::DialogTemplate* layout = zelcam::res::FindDialogTemplate(IDD_CONTROL_WINDOW);
  if (layout == nullptr) return 1;
  QDialog dialog;
  dialog.setWindowTitle("Bare Dialog");
  dialog.setFont(QFont("AR PL UMing CN", 9));
  // A fixed 6 x 12 pixel dialog-unit base: no font metrics asked for.
  auto place = [&](QWidget* widget, int x, int y, int w, int h) {
    widget->setGeometry(x * 6 / 4, y * 12 / 8, w * 6 / 4, h * 12 / 8);
  };
  for (std::size_t i = 0; i < layout->controlCount; ++i) {
    const zelcam::res::ControlTemplate& c = layout->controls[i];
    place(PlainWidget(c, &dialog), c.x, c.y, c.width, c.height);
  }
  dialog.setFixedSize(layout->width * 6 / 4, layout->height * 12 / 8);
  return dialog.exec();
}
