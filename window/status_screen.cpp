#include "window/status_screen.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <type_traits>

#include "run/run.h"
#include "run/signals.h"
#include "window/frmSplashUnit.h"
#include "window/source_dialog.h"

StatusScreen::StatusScreen() {
  // Queued: the run's thread gives them, and the window takes them on this one, in their order
  // and before any box the run asks for after them.
  connect(
      this, &StatusScreen::stageShown, this,
      [this](const QString& text) {
        if (window_) window_->showStage(text);
      },
      Qt::QueuedConnection);
  connect(
      this, &StatusScreen::positionShown, this,
      [this](int position) {
        if (window_) window_->setPosition(position);
      },
      Qt::QueuedConnection);
}

StatusScreen::~StatusScreen() = default;

// Runs task on the GUI thread and returns what it returns, once it is done; the caller, on the
// run's thread, waits meanwhile. What task needs it holds by value.
template <typename Task>
auto StatusScreen::onGuiThread(Task task) {
  if constexpr (std::is_void_v<decltype(task())>) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::BlockingQueuedConnection);
  } else {
    decltype(task()) result{};
    QMetaObject::invokeMethod(this, std::move(task), Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

void StatusScreen::openWindow() {
  onGuiThread([this] {
    window_ = std::make_unique<TfrmSplash>(screenTextHeight());
    window_->setRange(0, kProgressMaximum);
    window_->installEventFilter(this);
    window_->showCentred();
  });
}

void StatusScreen::closeWindow() {
  onGuiThread([this] { window_.reset(); });
}

void StatusScreen::showStage(const QString& text) { emit stageShown(text); }

void StatusScreen::showPosition(int position) { emit positionShown(position); }

QString StatusScreen::askSource(const QString& firstFolder) {
  return onGuiThread([this, firstFolder] {
    return askSourceFile(window_.get(), firstFolder, screenTextHeight());
  });
}

std::optional<size_t> StatusScreen::ask(const BoxText& box) {
  return onGuiThread([this, box]() -> std::optional<size_t> {
    QMessageBox shown(box.icon, box.caption, box.text, QMessageBox::Ok, window_.get());
    if (box.okFirst) {
      shown.setDefaultButton(QMessageBox::Ok);
      shown.setEscapeButton(QMessageBox::Ok);
    }
    std::vector<QAbstractButton*> buttons;
    for (const BoxText::Button& button : box.buttons)
      buttons.push_back(shown.addButton(button.text, button.role));
    if (box.selectable)
      shown.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown.setWindowModality(Qt::ApplicationModal);
    shown.exec();
    const auto clicked = std::find(buttons.begin(), buttons.end(), shown.clickedButton());
    if (clicked == buttons.end()) return std::nullopt;
    return static_cast<size_t>(clicked - buttons.begin());
  });
}

std::optional<qsizetype> StatusScreen::askItem(const QString& caption, const QString& question,
                                               const QStringList& items, int current) {
  return onGuiThread([this, caption, question, items, current]() -> std::optional<qsizetype> {
    bool chosen = false;
    const QString item =
        QInputDialog::getItem(window_.get(), caption, question, items, current, false, &chosen);
    if (!chosen) return std::nullopt;
    return items.indexOf(item);
  });
}

bool StatusScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_.get()) return false;
  // While the dialog or a box is open, Qt gives the window neither: Escape is theirs then.
  const bool escape =
      event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  if (!escape && event->type() != QEvent::Close) return false;
  // The window stays until the run has taken back what it wrote, and the program ends.
  event->ignore();
  stopRun();
  return true;
}
