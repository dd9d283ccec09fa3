// The panel's control window and its About box.
#ifndef ZELCAM_UI_QT_ZEL_CAMERA_EXAMPLEDLG_H
#define ZELCAM_UI_QT_ZEL_CAMERA_EXAMPLEDLG_H

#include <QDialog>
#include <QIcon>
#include <functional>

#include "control/camera_control.h"
#include "control/control_view.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/settings_file_actions.h"
#include "control/display_values.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QPushButton;

class AboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDlg(QWidget* parent = nullptr);
  ~AboutDlg() override;
};

class CameraExampleDlg : public QDialog, public zelcam::ControlView {
  Q_OBJECT
 public:
  // The window of the process-wide driver binding, or of another one.
  explicit CameraExampleDlg(zelcam::CameraDriver& driver = zelcam::CameraDriver::Instance(),
                            QWidget* parent = nullptr);
  ~CameraExampleDlg() override;

  // Shows a modal box with one acknowledge button. Tests replace it so that
  // no box blocks them.
  using MessagePresenter = std::function<void(const QString& text)>;
  void setMessagePresenter(MessagePresenter presenter);

  const zelcam::CameraControl& control() const { return control_; }
  const zelcam::DisplayValues& display() const { return display_; }
  // The About item, in the window's context menu.
  QAction* aboutAction() const { return aboutAction_; }
  // The settings-file items beside it.
  zelcam::ui::SettingsFileActions& settingsFileActions() const { return *settingsFiles_; }

  // zelcam::ControlView
  zelcam::PortSelection SelectedPort() override;
  int FrameRateSelection() override;
  void SetFrameRateSelection(int index) override;
  void ShowStatusIcon(zelcam::StatusIcon icon) override;
  bool ReadFields() override;
  void Refresh() override;
  void ShowBusyCursor() override;
  void ShowNormalCursor() override;
  void ShowMessage(const std::string& text) override;

 signals:
  // F1: the application's help command.
  void helpRequested();

 public slots:
  // Enter: the fields are read; a bad entry keeps the window open.
  void accept() override;
  // Escape, the close box, the system menu's Close.
  void reject() override;
  void OnAbout();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnInitDialog();
  void ConnectControls(const zelcam::ui::BuiltDialog& built);
  // The data transfer: controls into the display values, or back.
  bool DoDataExchange(bool saveAndValidate);
  bool ReadWholeNumber(QLineEdit* field, int32_t& value);
  // Every box goes through here: the presenter, under the arrow cursor.
  void PresentMessage(const QString& text);

  zelcam::DisplayValues display_;
  zelcam::CameraControl control_;
  MessagePresenter presenter_;
  QIcon appIcon;

  QComboBox* portCombo = nullptr;
  QComboBox* frameRateCombo = nullptr;
  QLabel* statusIcon = nullptr;
  QRadioButton* continuousChoice = nullptr;
  QRadioButton* edgeTriggerChoice = nullptr;
  QLineEdit* gainEntry = nullptr;
  QLineEdit* exposureEntry = nullptr;
  QLabel* statusLine = nullptr;
  QAction* aboutAction_ = nullptr;
  zelcam::ui::SettingsFileActions* settingsFiles_ = nullptr;
  // The context menu, made once: a screen reader keeps track of the items
  // of a menu that stays the same object.
  QMenu* contextMenu_ = nullptr;
};

#endif
