/*
 * Runs the camera control window as the view of a CameraControl. A user's choice or button press
 * calls a handler of control_, and control_ can read and drive the widgets through the ControlView
 * overrides. Values pass through display_, which control_ is given too: DoDataExchange(true)
 * parses the fields into it and DoDataExchange(false) shows it in them. OnInitDialog has to fetch
 * the field widgets before the first transfer and before control_ starts. Messages go out through
 * PresentMessage, whose presenter can be replaced.
 */
#include "ui/qt/zel camera exampledlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "ui/qt/accessible_names.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/message_boxes.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

using zelcam::CameraControl;
using zelcam::StatusIcon;
using zelcam::ui::BuildDialog;
using zelcam::ui::BuiltDialog;
using zelcam::ui::ResourceIcon;
using zelcam::ui::ResourcePixmap;

namespace {

QString ResourceString(int id) { return QString::fromUtf8(zelcam::res::LoadResourceString(id)); }

}  // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent) {
  const BuiltDialog built =
      BuildDialog(*this, IDD_ABOUTBOX);
  if (auto* ok = built.control<QPushButton>(zelcam::res::kIdOk))
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDlg::~AboutDlg() = default;

// Members are built in the order the class declares them, so display_ exists when control_
// receives it, and presenter_ is ready before OnInitDialog can lead to a message.
CameraExampleDlg::CameraExampleDlg(zelcam::CameraDriver& driver, QWidget* parent)
    : QDialog(parent),
      control_(driver, *this, display_),
      presenter_([this](const QString& text) { zelcam::ui::ShowMessageBox(*this, text); }),
      appIcon(ResourceIcon(IDR_MAINFRAME)) {
  OnInitDialog();
}

CameraExampleDlg::~CameraExampleDlg() = default;

// Takes effect from the next message; control_.Start() has already run in the constructor, with
// the message box as presenter.
void CameraExampleDlg::setMessagePresenter(MessagePresenter presenter) {
  presenter_ = std::move(presenter);
}

void CameraExampleDlg::OnInitDialog() {
  const BuiltDialog built =
      BuildDialog(*this, IDD_CONTROL_WINDOW);
  continuousChoice = built.control<QRadioButton>(IDC_MODE_CONTINUOUS);
  edgeTriggerChoice = built.control<QRadioButton>(IDC_MODE_EDGE_TRIGGER);
  gainEntry = built.control<QLineEdit>(IDC_GAIN);
  exposureEntry = built.control<QLineEdit>(IDC_EXPOSURE);
  statusLine = built.control<QLabel>(IDC_STATUS_TEXT);
  DoDataExchange(false);  // neither choice, "0" in both entries, no status

  // portCombo, frameRateCombo and statusIcon are still null here, so during Start the view can
  // serve Refresh, ReadFields and messages, but not the calls that touch the lists or the icon.
  control_.Start();

  portCombo = built.control<QComboBox>(IDC_PORT);
  frameRateCombo = built.control<QComboBox>(IDC_FRAME_RATE);
  statusIcon = built.control<QLabel>(IDC_STATUS_ICON);
  // No port is chosen at first: SelectedPort gives index -1 until the user picks one.
  portCombo->setCurrentIndex(-1);

  aboutAction_ = new QAction(ResourceString(IDS_ABOUTBOX), this);
  settingsFiles_ = new zelcam::ui::SettingsFileActions(*this, control_, *this);
  // The dialog is the parent and deletes the menu; addAction does not take ownership, so
  // aboutAction_ has the dialog as its parent as well.
  contextMenu_ = new QMenu(this);
  settingsFiles_->AddTo(*contextMenu_);
  contextMenu_->addSeparator();
  contextMenu_->addAction(aboutAction_);
  setWindowIcon(appIcon);

  ConnectControls(built);
  portCombo->setFocus();
}

void CameraExampleDlg::ConnectControls(const BuiltDialog& built) {
  // Only a choice by the user fires a list's handler (activated), never a
  // selection the program makes.
  connect(portCombo, qOverload<int>(&QComboBox::activated), this,
          [this] { control_.OnSelchangePort(); });
  connect(frameRateCombo, qOverload<int>(&QComboBox::activated), this,
          [this] { control_.OnSelchangeFrameRate(); });
  // clicked also fires on a choice that is already marked.
  connect(continuousChoice, &QRadioButton::clicked, this, [this] { control_.OnModeContinuous(); });
  connect(edgeTriggerChoice, &QRadioButton::clicked, this,
          [this] { control_.OnModeEdgeTrigger(); });

  struct ButtonAction {
    int id;
    void (CameraControl::*action)();
  };
  const ButtonAction buttons[] = {
      {IDC_APPLY_EXPOSURE, &CameraControl::OnApplyExposure},
      {IDC_APPLY_GAIN, &CameraControl::OnApplyGain},
      {IDC_CLOSE_CAMERA, &CameraControl::OnCloseCamera},
      {IDC_STORE, &CameraControl::OnStoreToMemory},
      {IDC_FACTORY, &CameraControl::OnRestoreFactory},
  };
  for (const ButtonAction& button : buttons) {
    // The member pointer is copied into the lambda, because the table is gone by the time a click
    // arrives.
    connect(built.control<QPushButton>(button.id), &QPushButton::clicked, this,
            [this, action = button.action] { (control_.*action)(); });
  }

  connect(aboutAction_, &QAction::triggered, this, &CameraExampleDlg::OnAbout);
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, &CameraExampleDlg::helpRequested);
}

void CameraExampleDlg::contextMenuEvent(QContextMenuEvent* event) {
  // A window manager's menu cannot be extended from here; the dialog's own
  // context menu carries what the system menu carries on Windows.
  settingsFiles_->FollowConnection();
  // exec blocks until the menu closes, so the settings items have to be brought up to date before
  // it.
  contextMenu_->exec(event->globalPos());
}

void CameraExampleDlg::OnAbout() {
  AboutDlg about(this);
  about.exec();
}

void CameraExampleDlg::keyPressEvent(QKeyEvent* event) {
  // A focused push button takes Enter itself; anywhere else it is the
  // accept path.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    // The keypad's Enter comes as Key_Enter with KeypadModifier, hence the two modifier cases.
    // Returning here keeps QDialog from clicking a default button instead.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      accept();
      return;
    }
  }
  // The menu key and Shift+F10 open the window's menu, whichever control
  // has the focus, as Alt+Space opens the system menu on Windows: it is
  // how the keyboard reaches the items it carries.
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (menuKey || shiftF10) {
    // The menu opens at the middle of the focused control, or of the dialog when none has the
    // focus. A control of 100 by 20 at (20, 40) in the dialog has its centre at (49, 9), which
    // maps to (69, 49).
    QWidget* focus = focusWidget() != nullptr ? focusWidget() : this;
    const QPoint at = focus->mapTo(this, focus->rect().center());
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    contextMenuEvent(&menu);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CameraExampleDlg::accept() {
  // On false the message has been shown and the bad field has the focus, so staying open is all
  // that is left to do.
  if (!ReadFields()) return;
  QDialog::accept();
}

void CameraExampleDlg::reject() {
  control_.End();
  QDialog::reject();
}

void CameraExampleDlg::changeEvent(QEvent* event) {
  // A minimized dialog is never painted, so the icon follows the connection
  // when the window is minimized.
  if (event->type() == QEvent::WindowStateChange && isMinimized())
    ShowStatusIcon(control_.connected() ? StatusIcon::Connected : StatusIcon::NotConnected);
  QDialog::changeEvent(event);
}

zelcam::PortSelection CameraExampleDlg::SelectedPort() {
  return {portCombo->currentIndex(), portCombo->currentText().toStdString()};
}

int CameraExampleDlg::FrameRateSelection() { return frameRateCombo->currentIndex(); }

void CameraExampleDlg::SetFrameRateSelection(int index) {
  // An index outside the list clears the selection: with four rates, 3 selects the last, while 4
  // and -1 select nothing. The handler does not run, as it listens to activated only.
  frameRateCombo->setCurrentIndex(index >= 0 && index < frameRateCombo->count() ? index : -1);
}

void CameraExampleDlg::ShowStatusIcon(StatusIcon icon) {
  // The enumerator's value is itself the resource id, for the picture and for the accessible name,
  // so the two sets of numbers must stay in step.
  statusIcon->setPixmap(ResourcePixmap(static_cast<int>(icon)));
  // Not by colour alone: a screen reader says which.
  zelcam::ui::SetAccessibleName(*statusIcon, IDD_CONTROL_WINDOW, IDC_STATUS_ICON, {},
                                static_cast<int>(icon));
}

bool CameraExampleDlg::ReadFields() { return DoDataExchange(true); }

void CameraExampleDlg::Refresh() { DoDataExchange(false); }

// Qt keeps override cursors on a stack, so each call needs its own ShowNormalCursor.
void CameraExampleDlg::ShowBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CameraExampleDlg::ShowNormalCursor() { QApplication::restoreOverrideCursor(); }

void CameraExampleDlg::ShowMessage(const std::string& text) {
  PresentMessage(QString::fromStdString(text));
}

void CameraExampleDlg::PresentMessage(const QString& text) {
  // Needs a name: a temporary would be gone before presenter_ runs.
  zelcam::ui::ArrowWhileBoxWaits arrow;
  presenter_(text);
}

// Accepts a decimal int with blanks around it: " 12 " gives 12, "08" gives 8 and "-5" gives -5. An
// empty field, "1.5" and "3000000000", which overflows, are refused, and value then keeps what it
// had. Range limits beyond that of int are not checked here.
bool CameraExampleDlg::ReadWholeNumber(QLineEdit* field, int32_t& value) {
  bool ok = false;
  const int parsed = field->text().trimmed().toInt(&ok, 10);
  if (!ok) {
    PresentMessage(ResourceString(IDS_ENTER_WHOLE_NUMBER));
    // Comes after the message, since an open box has the focus for itself.
    field->setFocus();
    field->selectAll();
    return false;
  }
  value = parsed;
  return true;
}

// Reading stops at the first bad entry, but what was read before it stays in display_: with gain
// "5" and exposure "x", gain becomes 5, exposureUs keeps its old value and the result is false.
// Showing the values always returns true.
bool CameraExampleDlg::DoDataExchange(bool saveAndValidate) {
  if (saveAndValidate) {
    display_.workMode = continuousChoice->isChecked() ? 0 : edgeTriggerChoice->isChecked() ? 1 : -1;
    if (!ReadWholeNumber(gainEntry, display_.gain)) return false;
    if (!ReadWholeNumber(exposureEntry, display_.exposureUs)) return false;
    display_.statusText = statusLine->text().toStdString();
    return true;
  }
  // Neither choice marked is a state of its own, which exclusive radio
  // buttons cannot show; drop the exclusivity while setting them.
  continuousChoice->setAutoExclusive(false);
  edgeTriggerChoice->setAutoExclusive(false);
  // Any workMode other than 0 or 1 clears both buttons. setChecked does not emit clicked, so no
  // mode handler runs from here.
  continuousChoice->setChecked(display_.workMode == 0);
  edgeTriggerChoice->setChecked(display_.workMode == 1);
  continuousChoice->setAutoExclusive(true);
  edgeTriggerChoice->setAutoExclusive(true);
  gainEntry->setText(QString::number(display_.gain));
  exposureEntry->setText(QString::number(display_.exposureUs));
  statusLine->setText(QString::fromStdString(display_.statusText));
  // Has to follow setText, because the name is made from the text the label now shows.
  zelcam::ui::SetAccessibleName(*statusLine, IDD_CONTROL_WINDOW, IDC_STATUS_TEXT, statusLine->text());
  return true;
}
