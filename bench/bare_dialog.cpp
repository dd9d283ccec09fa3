// The floor for start-up: a Qt program that shows a dialog with the panel's
// controls, built by hand, and nothing else.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle("Bare Dialog");
  dialog.setFont(QFont("AR PL UMing CN", 9));
  auto place = [&](QWidget* widget, int x, int y, int w, int h) {
    widget->setGeometry(x * 6 / 4, y * 12 / 8, w * 6 / 4, h * 12 / 8);
  };
  const char* boxes[] = {"设置参数", "选择连接端口", "摄像机状态", "曝光时间（微秒）", "帧频", "工作模式", "增益"};
  const int boxPlaces[][4] = {{7, 43, 222, 133}, {11, 6, 89, 35},  {104, 6, 125, 35}, {12, 93, 141, 36},
                              {159, 52, 60, 31}, {12, 52, 142, 31}, {12, 129, 141, 41}};
  for (int i = 0; i < 7; ++i)
    place(new QGroupBox(QString::fromUtf8(boxes[i]), &dialog), boxPlaces[i][0], boxPlaces[i][1],
          boxPlaces[i][2], boxPlaces[i][3]);
  auto* ports = new QComboBox(&dialog);
  ports->addItems({"COM1", "COM2", "COM3", "COM4"});
  place(ports, 16, 22, 77, 14);
  auto* rates = new QComboBox(&dialog);
  rates->setEditable(true);
  rates->addItems({"20", "25", "30", "40", "50", "60", "65", "70"});
  place(rates, 165, 64, 47, 14);
  place(new QLineEdit("0", &dialog), 17, 105, 61, 14);
  place(new QLineEdit("0", &dialog), 19, 146, 59, 14);
  place(new QRadioButton(QString::fromUtf8("连续"), &dialog), 27, 65, 32, 10);
  place(new QRadioButton(QString::fromUtf8("沿触发"), &dialog), 80, 65, 40, 10);
  const char* buttons[] = {"修改", "修改", "关闭摄像机", "存储到记忆体", "恢复出厂设置"};
  const int buttonPlaces[][4] = {{97, 106, 42, 14}, {97, 147, 44, 14}, {162, 154, 54, 14},
                                 {162, 128, 54, 16}, {162, 103, 54, 16}};
  for (int i = 0; i < 5; ++i)
    place(new QPushButton(QString::fromUtf8(buttons[i]), &dialog), buttonPlaces[i][0],
          buttonPlaces[i][1], buttonPlaces[i][2], buttonPlaces[i][3]);
  place(new QLabel(&dialog), 191, 15, 20, 20);
  place(new QLabel(&dialog), 110, 22, 75, 12);
  dialog.setFixedSize(237 * 6 / 4, 183 * 12 / 8);
  return dialog.exec();
}
