// The second baseline: the main window as a developer would write it in Qt
// alone. A maximised main window with the File and Help menus, a bold header
// and the board photograph, loaded by Qt's own JPEG plugin, centred below it.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The board's label, telling when it has painted.
class BoardLabel : public QLabel {
public:
  bool Painted() const { return painted_; }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    QLabel::paintEvent(event);
    painted_ = true;
  }

private:
  bool painted_ = false;
};

void AddMenus(QMainWindow& window)
{
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("&Exit", &window, &QMainWindow::close);
  QMenu* help = window.menuBar()->addMenu("&Help");
  help->addAction("H&ow to use this program");
  help->addAction("&Technical Support");
}

QLabel* Header()
{
  auto* header = new QLabel("QB-6120(A) Settings Program");
  QFont font("Tahoma", 18);
  font.setBold(true);
  header->setFont(font);
  header->setAlignment(Qt::AlignHCenter);
  return header;
}

}

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Setup");
  AddMenus(window);
  auto* central = new QWidget;
  central->setAutoFillBackground(true);
  central->setPalette(QPalette(Qt::white));
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(Header());
  auto* board = new BoardLabel;
  board->setPixmap(QPixmap(BENCH_BOARD_PHOTO));
  board->setAlignment(Qt::AlignCenter);
  layout->addWidget(board, 1);
  window.setCentralWidget(central);
  ReportWhenPainted([board] { return board->Painted(); });
  window.showMaximized();
  return QApplication::exec();
}
