// The baseline probe: the least a Qt Widgets program does to show a maximised
// window and paint it.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
  bool Painted() const { return painted_; }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter(this).fillRect(rect(), Qt::white);
    painted_ = true;
  }

private:
  bool painted_ = false;
};

}

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  BareWindow window;
  window.setWindowTitle("Setup");
  ReportWhenPainted([&window] { return window.Painted(); });
  window.showMaximized();
  return QApplication::exec();
}
