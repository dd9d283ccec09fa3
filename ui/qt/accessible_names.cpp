#include "ui/qt/accessible_names.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

#include "res/accessible_names.h"
#include "ui/qt/control_tips.h"

namespace zelcam::ui {
namespace {

// On Linux, Qt's own combo box interface answers its name with the current
// item ("COM1 combo box"), whatever name was set, and with nothing when no
// item is chosen. This one answers the name set, and otherwise keeps what a
// screen reader expects of a combo box: the current item as its value, the
// list and the edit field as its children, the popup as its action.
class ComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && !combo()->accessibleName().isEmpty())
      return combo()->accessibleName();
    if (kind == QAccessible::Name || kind == QAccessible::Value)
      return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = combo()->view()->isVisible();
    state.editable = combo()->isEditable();
    return state;
  }

  int childCount() const override { return combo()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable())
      return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (combo()->view()->isVisible())
      combo()->hidePopup();
    else
      combo()->showPopup();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* combo = qobject_cast<QComboBox*>(object);
  return combo != nullptr ? new ComboBoxAccessible(combo) : nullptr;
}

}  // namespace

void UseComboBoxAccessibleNames() {
  // Factories installed later are asked first, so this one comes before
  // Qt's own.
  static const bool installed = (QAccessible::installFactory(&ComboBoxFactory), true);
  (void)installed;
}

void SetAccessibleName(QWidget& widget, int dialogId, int controlId, const QString& shownText,
                       int shownIconId) {
  if (res::FindAccessibleControl(dialogId, controlId) == nullptr) return;
  const QString name = QString::fromStdString(
      res::AccessibleName(dialogId, controlId, shownText.toStdString(), shownIconId));
  if (widget.accessibleName() != name) widget.setAccessibleName(name);
  // The parts of a combo box a screen reader lands on: the edit field that
  // has the focus, and the dropped list.
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    if (QLineEdit* edit = combo->lineEdit()) edit->setAccessibleName(name);
    combo->view()->setAccessibleName(name);
  }
}

void SetControlTip(QWidget& widget, int dialogId, int controlId, int windowWidth) {
  const QString tip = QString::fromStdString(res::ControlTip(dialogId, controlId));
  if (tip.isEmpty()) return;
  SetTipInsideWindow(widget, tip, windowWidth);
  // A screen reader reads the text whole.
  widget.setAccessibleDescription(tip);
}

}  // namespace zelcam::ui
