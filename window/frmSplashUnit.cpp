#include "window/frmSplashUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int kDesignTextHeight = 16;
const QColor kPictureColour(0x66, 0x88, 0xDF);
constexpr QSize kPictureSize(381, 152);

// The background picture: one flat colour of 381 x 152 pixels, cut at the control's bounds.
class Picture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), kPictureSize).intersected(rect()), kPictureColour);
  }
};

// The classic style draws each block as if the bar stood upright, which merges the blocks into
// one solid fill, unless the block is marked as horizontal.
class BlockBarStyle : public QProxyStyle {
 public:
  BlockBarStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorProgressChunk) {
      if (auto bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
        QStyleOptionProgressBar horizontal(*bar);
        horizontal.state |= QStyle::State_Horizontal;
        QProxyStyle::drawPrimitive(element, &horizontal, painter, widget);
        return;
      }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

QRect scaledRect(int left, int top, int width, int height, int textHeight) {
  return QRect(scaled(left, textHeight), scaled(top, textHeight), scaled(width, textHeight),
               scaled(height, textHeight));
}

}  // namespace

int textHeightAt(int dpi) { return (13 * dpi + 48) / 96; }

int screenTextHeight() {
  return textHeightAt(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

int scaled(int value, int textHeight) {
  // Rounds halves away from zero, as the design's scaling does.
  int product = value * textHeight;
  return product >= 0 ? (product + kDesignTextHeight / 2) / kDesignTextHeight
                      : -((-product + kDesignTextHeight / 2) / kDesignTextHeight);
}

TfrmSplash::TfrmSplash(int textHeight)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmSplash");
  // Window lists show the program's name; the role keeps the design's name for tools.
  setWindowTitle("Fobrent");
  setWindowRole("frmSplash");
  setFixedSize(scaled(299, textHeight), scaled(74, textHeight));
  QPalette background = palette();
  background.setColor(QPalette::Window, palette().color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  Image1 = new Picture(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(scaledRect(0, -8, 337, 121, textHeight));

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(scaled(13, textHeight));
  Label1->setFont(font);
  QPalette white = Label1->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  Label1->setPalette(white);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(false);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setContentsMargins(0, 0, 0, 0);
  Label1->move(scaled(8, textHeight), scaled(8, textHeight));
  Label1->setText("Состояние");
  Label1->adjustSize();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  // A widget does not own its style: the window does.
  auto style = new BlockBarStyle;
  style->setParent(this);
  ProgressBar1->setStyle(style);
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  ProgressBar1->setGeometry(scaledRect(8, 40, 281, 25, textHeight));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->installEventFilter(this);
}

void TfrmSplash::setRange(int minimum, int maximum) { ProgressBar1->setRange(minimum, maximum); }

void TfrmSplash::showStage(const QString& text) {
  Label1->setText(text);
  Label1->adjustSize();
  repaint();
}

void TfrmSplash::setPosition(int position) {
  if (position == ProgressBar1->value()) return;
  // The bar paints itself only for a change of about a block, which can leave the last block
  // out; each paint on screen waits for the X server, so paint only what changes the pixels.
  ProgressBar1->setValue(position);
  if (barAt(position) != shownBar_) ProgressBar1->repaint();
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ProgressBar1 && event->type() == QEvent::Paint)
    shownBar_ = barAt(ProgressBar1->value());
  return QWidget::eventFilter(watched, event);
}

QImage TfrmSplash::barAt(int value) const {
  QStyleOptionProgressBar option;
  option.initFrom(ProgressBar1);
  option.minimum = ProgressBar1->minimum();
  option.maximum = ProgressBar1->maximum();
  option.progress = value;
  option.textVisible = false;
  option.state |= QStyle::State_Horizontal;
  QImage pixels(ProgressBar1->size(), QImage::Format_RGB32);
  pixels.fill(Qt::black);
  QPainter painter(&pixels);
  ProgressBar1->style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, ProgressBar1);
  return pixels;
}

void TfrmSplash::showCentred() {
  QRect desktop = screen()->geometry();
  move(desktop.left() + std::max(0, (desktop.width() - width()) / 2),
       desktop.top() + std::max(0, (desktop.height() - height()) / 2));
  show();
  // Without an event loop the window paints nothing until the server has exposed it.
  QElapsedTimer waited;
  waited.start();
  while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}
