// The second baseline: the program's windows as a developer would write them
// in Qt alone. A maximised main window with the File and Help menus, a bold
// header and the board photograph, loaded by Qt's own JPEG plugin, centred
// below it. Then the session the program's probe follows: a help window that
// a 100 ms timer opens after the first paint, and, once it is closed, the
// "Factory Use" popup as a tool window, shown, hidden and shown again. With
// BENCH_START_ONLY set it ends at the first paint.

#include "FirstPaintProbe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// As long as the program's probe lets the window system take a closed
// window away.
constexpr int SettleMs = 200;
constexpr int HelpDelayMs = 100;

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

// A window that tells whether it has painted since it was last shown.
class Window : public QWidget {
public:
  Window(QWidget* owner, Qt::WindowFlags flags, const char* title) : QWidget(owner, flags) { setWindowTitle(title); }
  bool Painted() const { return painted_; }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    QWidget::paintEvent(event);
    painted_ = true;
  }
  void hideEvent(QHideEvent* event) override
  {
    QWidget::hideEvent(event);
    painted_ = false;
  }

private:
  bool painted_ = false;
};

QLabel* BoldLabel(const char* text, const char* family, int points)
{
  auto* label = new QLabel(text);
  QFont font(family, points);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

constexpr const char* HelpHtml =
    "<p style='font-size:16pt'><b>QB-6120(A) Settings Program</b></p>"
    "<p>This program will help you configure the option jumpers and settings of this product.</p>"
    "<p><b style='color:#ffff40'>Yellow circles</b> explain the jumpers and switches.</p>"
    "<p><b style='color:#4040ff'>Blue circles</b> are informational only.</p>"
    "<p><b style='color:#ff4040'>Red circles</b> calibrate the installed card.</p>";

// Over the middle of the main window, and above it.
Window* HelpWindow(QMainWindow* main)
{
  auto* help = new Window(main, Qt::Window | Qt::WindowStaysOnTopHint, "Instructions for Settings utility");
  auto* layout = new QVBoxLayout(help);
  layout->addWidget(BoldLabel("How to use this program", "Verdana", 12));
  auto* text = new QTextBrowser;
  text->setHtml(HelpHtml);
  layout->addWidget(text, 1);
  auto* start = new QPushButton("Start");
  start->setDefault(true);
  layout->addWidget(start, 0, Qt::AlignHCenter);
  help->resize(488, 238);
  help->move(main->geometry().center() - help->rect().center());
  return help;
}

// A note, three buttons and a status bar in a tool window that stays on top
// and has only a close button.
Window* Popup(QMainWindow* main)
{
  const Qt::WindowFlags flags =
      Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  auto* popup = new Window(main, flags, "Factory Use");
  auto* layout = new QVBoxLayout(popup);
  auto* note = new QPlainTextEdit("These jumpers are for factory use only.");
  note->setReadOnly(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  for (const char* caption : {"Previous", "Next", "Done"})
    buttons->addWidget(new QPushButton(caption));
  layout->addLayout(buttons);
  layout->addWidget(new QStatusBar);
  popup->resize(194, 131);
  popup->move(main->mapToGlobal(QPoint(504, 96)));
  return popup;
}

// Reports the time from `shown` to the window's first paint as `figure`.
void ReportWindowPainted(Window* window, const char* figure, double shown, std::function<void()> then)
{
  WhenPainted([window] { return window->Painted(); },
      [figure, shown, then = std::move(then)] {
        Report(figure, MonotonicMilliseconds() - shown);
        then();
      });
}

void ShowPopupAgain(Window* popup)
{
  popup->hide();
  QTimer::singleShot(SettleMs, popup, [popup] {
    const double shown = MonotonicMilliseconds();
    popup->show();
    ReportWindowPainted(popup, "popup-again", shown, QCoreApplication::quit);
  });
}

void MeasurePopup(QMainWindow* main)
{
  const double started = MonotonicMilliseconds();
  Window* popup = Popup(main);
  popup->show();
  ReportWindowPainted(popup, "popup-first", started, [popup] { ShowPopupAgain(popup); });
}

void OpenHelp(QMainWindow* main)
{
  Window* help = HelpWindow(main);
  help->show();
  WhenPainted([help] { return help->Painted(); },
      [main, help] {
        Report("help", MillisecondsSinceStart());
        help->close();
        QTimer::singleShot(SettleMs, main, [main] { MeasurePopup(main); });
      });
}

void AddMenus(QMainWindow& window)
{
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("&Exit", &window, &QMainWindow::close);
  QMenu* help = window.menuBar()->addMenu("&Help");
  help->addAction("H&ow to use this program");
  help->addAction("&Technical Support");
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
  layout->addWidget(BoldLabel("QB-6120(A) Settings Program", "Tahoma", 18));
  auto* board = new BoardLabel;
  board->setPixmap(QPixmap(BENCH_BOARD_PHOTO));
  board->setAlignment(Qt::AlignCenter);
  layout->addWidget(board, 1);
  window.setCentralWidget(central);
  const auto painted = [board] { return board->Painted(); };
  if (std::getenv("BENCH_START_ONLY") != nullptr)
    ReportWhenPainted(painted);
  else
    WhenPainted(painted, [&window] {
      ReportPainted();
      QTimer::singleShot(HelpDelayMs, &window, [&window] { OpenHelp(&window); });
    });
  window.showMaximized();
  return QApplication::exec();
}
