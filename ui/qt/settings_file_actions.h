// The window's two settings-file items, beside About in its context menu:
// the connected camera's settings saved to a file, and a file loaded onto
// it, through the platform's file dialogs.
#ifndef ZELCAM_UI_QT_SETTINGS_FILE_ACTIONS_H
#define ZELCAM_UI_QT_SETTINGS_FILE_ACTIONS_H

#include <QObject>
#include <QString>
#include <functional>

#include "control/camera_control.h"
#include "control/control_view.h"

class QAction;
class QMenu;
class QWidget;

namespace zelcam::ui {

class SettingsFileActions : public QObject {
  Q_OBJECT
 public:
  enum class FileChoice { Save, Load };
  // The file the user chose, or an empty name when the dialog was
  // cancelled. Tests replace the dialogs so that none blocks them.
  using FileChooser = std::function<QString(FileChoice choice)>;
  // The yes/no box; true for yes. Tests replace it too.
  using QuestionPresenter = std::function<bool(const QString& question)>;

  // For window, whose camera control and view these are.
  SettingsFileActions(QWidget& window, CameraControl& control, ControlView& view);

  QAction* saveAction() const { return save_; }
  QAction* loadAction() const { return load_; }
  void setFileChooser(FileChooser chooser);
  void setQuestionPresenter(QuestionPresenter presenter);

  // Adds both items to menu.
  void AddTo(QMenu& menu);
  // As the menu is about to show: both items usable only while a camera is
  // connected.
  void FollowConnection();

  void OnSaveSettings();
  void OnLoadSettings();

 private:
  QString ChooseFile(FileChoice choice);
  bool Ask(const std::string& question);

  QWidget& window_;
  CameraControl& control_;
  ControlView& view_;
  QAction* save_;
  QAction* load_;
  FileChooser chooser_;
  QuestionPresenter questions_;
};

}  // namespace zelcam::ui

#endif
