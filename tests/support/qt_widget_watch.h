// Waiting in a Qt test for the box or menu that an action opens, from
// inside the event loop the box or menu runs.
#ifndef ZELCAM_TESTS_SUPPORT_QT_WIDGET_WATCH_H
#define ZELCAM_TESTS_SUPPORT_QT_WIDGET_WATCH_H

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace zelcam::testing {

// Calls act with the first Widget that active() returns (QApplication's
// active modal or popup widget), looking every 10 ms for three seconds at
// most. It stops looking before act runs, so act may run a loop of its
// own. The watch ends with the timer returned.
template <typename Widget, typename Act>
std::unique_ptr<QTimer> WhenShown(QWidget* (*active)(), Act act) {
  auto poll = std::make_unique<QTimer>();
  poll->setInterval(10);
  QTimer* timer = poll.get();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, active, act, ticks = 0]() mutable {
    auto* widget = qobject_cast<Widget*>(active());
    if (widget == nullptr) {
      if (++ticks > 300) timer->stop();
      return;
    }
    timer->stop();
    act(widget);
  });
  poll->start();
  return poll;
}

}  // namespace zelcam::testing

#endif
