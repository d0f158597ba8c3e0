#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

// Prints the text on the X clipboard, so that end-to-end tests can read what
// they copied out of a window.
int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  return 0;
}
