// The application's style.

#include "vcl/qt/Native.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>

namespace {

// Draws a style's own standard icon, read when it is first drawn or
// measured.
class TDeferredIconEngine : public QIconEngine {
public:
  TDeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
  {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Icon().actualSize(size, mode, state);
  }
  QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
  const QIcon& Icon()
  {
    if (icon_.isNull() && style_ != nullptr)
      icon_ = style_->standardIcon(which_);
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
};

class TApplicationStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
  {
    if (which == SP_ToolBarHorizontalExtensionButton)
      return QIcon(new TDeferredIconEngine(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}

void UseApplicationStyle()
{
  // By name, as Qt chose it (the user's override included): the style Qt
  // made is freed as the application takes this one.
  QApplication::setStyle(new TApplicationStyle(QApplication::style()->name()));
}
