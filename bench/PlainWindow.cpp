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
QWidget* HelpWindow(QMainWindow* main)
{
  auto* help = new QWidget(main, Qt::Window | Qt::WindowStaysOnTopHint);
  help->setWindowTitle("Instructions for Settings utility");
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
QWidget* Popup(QMainWindow* main)
{
  const Qt::WindowFlags flags =
      Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  auto* popup = new QWidget(main, flags);
  popup->setWindowTitle("Factory Use");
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

// Shows the window and calls `then` once it has painted.
void ShowThen(QWidget* window, std::function<void()> then)
{
  auto* watch = new PaintWatch(window);
  window->show();
  WhenPainted([watch] { return watch->Painted(); }, std::move(then));
}

void ShowPopupAgain(QWidget* popup)
{
  popup->hide();
  QTimer::singleShot(SettleMs, popup, [popup] {
    const double shown = MonotonicMilliseconds();
    ShowThen(popup, [shown] {
      Report("popup-again", MonotonicMilliseconds() - shown);
      QCoreApplication::quit();
    });
  });
}

void MeasurePopup(QMainWindow* main)
{
  const double started = MonotonicMilliseconds();
  QWidget* popup = Popup(main);
  ShowThen(popup, [started, popup] {
    Report("popup-first", MonotonicMilliseconds() - started);
    ShowPopupAgain(popup);
  });
}

void OpenHelp(QMainWindow* main)
{
  QWidget* help = HelpWindow(main);
  ShowThen(help, [main, help] {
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
  auto* board = new QLabel;
  board->setPixmap(QPixmap(BENCH_BOARD_PHOTO));
  board->setAlignment(Qt::AlignCenter);
  layout->addWidget(board, 1);
  window.setCentralWidget(central);
  const auto* watch = new PaintWatch(board);
  const auto painted = [watch] { return watch->Painted(); };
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
