#include "ui/qt/dialog_builder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/qt/accessible_names.h"
#include "ui/qt/dialog_font.h"
#include "res/resource_ids.h"

namespace zelcam::ui {
namespace {

using res::ControlKind;
using res::ControlTemplate;

QComboBox* MakeList(const ControlTemplate& control, QWidget* parent, bool editable) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(editable);
  if (editable) {
    // Typed text never becomes an item and never fires a choice.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    // When editing ends (Enter, Tab, a click elsewhere) on text that matches
    // an item, the combo box would select that item and report it as
    // activated. Typing is not a choice from the list: only the popup, the
    // arrow keys and the wheel choose.
    QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
    QObject::disconnect(combo->lineEdit(), &QLineEdit::returnPressed, combo, nullptr);
  }
  for (std::size_t i = 0; i < control.itemCount; ++i)
    combo->addItem(QString::fromUtf8(control.items[i]));
  if (control.styles & res::kSorted) combo->model()->sort(0);
  combo->setCurrentIndex(-1);
  return combo;
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent) {
  const QString text = QString::fromUtf8(res::ControlText(control));
  switch (control.kind) {
    case ControlKind::GroupBox: {
      // The frame's top line runs through the middle of the title, as in
      // the templates' own look, so nested boxes keep their spacing.
      auto* box = new QGroupBox(text, parent);
      const int half = QFontMetrics(parent->font(), parent).height() / 2;
      box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                                        " margin-top: %1px; }"
                                        "QGroupBox::title { subcontrol-origin: margin;"
                                        " subcontrol-position: top left; left: 6px; padding: 0 2px; }")
                             .arg(half));
      return box;
    }
    case ControlKind::DropDownList: return MakeList(control, parent, false);
    case ControlKind::DropDownCombo: return MakeList(control, parent, true);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, parent);
      edit->setFrame(control.styles & res::kBorder);
      return edit;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(control.kind == ControlKind::DefaultPushButton);
      return button;
    }
    case ControlKind::AutoRadioButton: return new QRadioButton(text, parent);
    case ControlKind::Icon: {
      auto* label = new QLabel(parent);
      label->setPixmap(ResourcePixmap(control.iconId));
      return label;
    }
    case ControlKind::Text: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setText(text);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
  }
  return nullptr;
}

QRect Placement(const res::DialogTemplate& dialog, const ControlTemplate& control, QWidget* widget,
                const DialogUnits& units) {
  QRect rect =
      units.ToPixels(control.x, control.y, res::ControlWidth(dialog, control), control.height);
  switch (control.kind) {
    case ControlKind::DropDownList:
    case ControlKind::DropDownCombo:
      // The template's height is that of the dropped list; the closed box
      // is as tall as its font needs.
      rect.setHeight(widget->sizeHint().height());
      break;
    case ControlKind::Icon:
      // An icon control takes the size of its icon.
      rect.setSize(QSize(32, 32));
      break;
    default: break;
  }
  return rect;
}

Qt::WindowFlags WindowFlagsFor(uint32_t styles) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (styles & res::kCaption) flags |= Qt::WindowTitleHint;
  if (styles & res::kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // No minimize, maximize or help button: the templates have none.
  return flags;
}

}  // namespace

}  // namespace zelcam::ui

// The icons are compiled into this static library; a static library's Qt
// resources register only when asked to.
static void RegisterResources() { Q_INIT_RESOURCE(zelcam); }

namespace zelcam::ui {

QIcon ResourceIcon(int id) {
  static const bool registered = (RegisterResources(), true);
  (void)registered;
  if (id == IDR_MAINFRAME) {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/128-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/128-16.png"), QSize(16, 16));
    return icon;
  }
  return QIcon(QStringLiteral(":/icons/%1.png").arg(id));
}

QPixmap ResourcePixmap(int id) { return ResourceIcon(id).pixmap(QSize(32, 32)); }

BuiltDialog BuildDialog(QDialog& dialog, int templateId) {
  BuiltDialog built;
  const res::DialogTemplate* found = res::FindDialogTemplate(templateId);
  if (found == nullptr) return built;
  const res::DialogTemplate& dialogTemplate = *found;
  const QFont font = ChooseDialogFont(dialogTemplate.fontFace, dialogTemplate.fontPoints);
  dialog.setFont(font);
  dialog.setWindowTitle(QString::fromUtf8(res::DialogCaption(dialogTemplate)));
  dialog.setWindowFlags(WindowFlagsFor(dialogTemplate.styles));
  const DialogUnits units(font, &dialog);
  const int dialogWidth = units.ToPixelsX(dialogTemplate.width);
  UseComboBoxAccessibleNames();

  QWidget* previousTabStop = nullptr;
  for (std::size_t i = 0; i < dialogTemplate.controlCount; ++i) {
    const ControlTemplate& control = dialogTemplate.controls[i];
    QWidget* widget = MakeControl(control, &dialog);
    widget->setFont(font);
    widget->setProperty(kControlIdProperty, control.id);
    if (control.id != res::kNoId) {
      widget->setObjectName(QString::number(control.id));
      built.add(control.id, widget);
    }
    SetAccessibleName(*widget, templateId, control.id, QString::fromUtf8(res::ControlText(control)),
                      control.iconId);
    SetControlTip(*widget, templateId, control.id, dialogWidth);
    widget->setGeometry(Placement(dialogTemplate, control, widget, units));
    if (control.styles & res::kTabStop) {
      widget->setFocusPolicy(Qt::StrongFocus);
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
      previousTabStop = widget;
    } else {
      // Out of the tab order, as the template has it; a click still
      // focuses a choice.
      widget->setFocusPolicy(control.kind == ControlKind::AutoRadioButton ? Qt::ClickFocus
                                                                          : Qt::NoFocus);
    }
  }
  dialog.setFixedSize(dialogWidth, units.ToPixelsY(dialogTemplate.height));
  return built;
}

}  // namespace zelcam::ui
