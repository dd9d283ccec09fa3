#include "ui/qt/settings_file_actions.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QStringList>
#include <filesystem>

#include "control/settings_file_actions.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/qt/message_boxes.h"

namespace zelcam::ui {
namespace {

QString ResourceString(int id) { return QString::fromUtf8(res::LoadResourceString(id)); }

// The name the dialog gave, as the system names the file.
std::filesystem::path FilePath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The platform's own file dialog, offering settings files (.json) first and
// adding .json to a name typed without it; saving over a file asks first.
QString ShowFileDialog(QWidget& window, SettingsFileActions::FileChoice choice) {
  const bool saving = choice == SettingsFileActions::FileChoice::Save;
  QFileDialog dialog(&window, ResourceString(saving ? IDS_SAVE_SETTINGS_TITLE : IDS_LOAD_SETTINGS_TITLE));
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters({ResourceString(IDS_SETTINGS_FILES) + QStringLiteral(" (*.json)"),
                         ResourceString(IDS_ALL_FILES) + QStringLiteral(" (*)")});
  dialog.setDefaultSuffix(QStringLiteral("json"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

SettingsFileActions::SettingsFileActions(QWidget& window, CameraControl& control, ControlView& view)
    : QObject(&window),
      window_(window),
      control_(control),
      view_(view),
      save_(new QAction(ResourceString(IDS_SAVE_SETTINGS), this)),
      load_(new QAction(ResourceString(IDS_LOAD_SETTINGS), this)),
      chooser_([this](FileChoice choice) { return ShowFileDialog(window_, choice); }),
      questions_([this](const QString& question) { return AskYesNo(window_, question); }) {
  connect(save_, &QAction::triggered, this, &SettingsFileActions::OnSaveSettings);
  connect(load_, &QAction::triggered, this, &SettingsFileActions::OnLoadSettings);
}

void SettingsFileActions::setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

void SettingsFileActions::setQuestionPresenter(QuestionPresenter presenter) {
  questions_ = std::move(presenter);
}

void SettingsFileActions::AddTo(QMenu& menu) {
  menu.addAction(save_);
  menu.addAction(load_);
}

void SettingsFileActions::FollowConnection() {
  // Greyed while no camera is connected: there are no settings to save and
  // nowhere to load them. Looked at each time the menu shows, so this
  // follows every connect, close, and failed store or restore.
  const bool connected = control_.connected() != 0;
  save_->setEnabled(connected);
  load_->setEnabled(connected);
}

QString SettingsFileActions::ChooseFile(FileChoice choice) { return chooser_(choice); }

bool SettingsFileActions::Ask(const std::string& question) {
  ArrowWhileBoxWaits arrow;
  return questions_(QString::fromStdString(question));
}

void SettingsFileActions::OnSaveSettings() {
  const QString name = ChooseFile(FileChoice::Save);
  if (name.isEmpty()) return;
  SaveSettingsToFile(control_, view_, FilePath(name));
}

void SettingsFileActions::OnLoadSettings() {
  const QString name = ChooseFile(FileChoice::Load);
  if (name.isEmpty()) return;
  LoadSettingsFromFile(control_, view_, FilePath(name),
                       [this](const std::string& question) { return Ask(question); });
}

}  // namespace zelcam::ui
