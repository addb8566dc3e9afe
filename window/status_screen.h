#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TfrmSplash;

// A message box as the run describes it: an OK button first, then the buttons listed, in turn.
struct BoxText {
  struct Button {
    QString text;
    QMessageBox::ButtonRole role;
  };
  BoxText(QMessageBox::Icon kind, QString title, QString words)
      : icon(kind), caption(std::move(title)), text(std::move(words)) {}

  QMessageBox::Icon icon;
  QString caption;
  QString text;
  std::vector<Button> buttons;
  bool selectable = true;  // the names in it can be selected and copied, to type them elsewhere
  bool okFirst = false;    // OK is the default button, and Escape's
};

// The status window and the run's dialog and boxes, which live on the GUI thread, for a run on
// a thread of its own. The run's thread calls these: each returns once the GUI thread has done
// it, but for the stage and the position, which are queued to the window in the order given.
// Escape on the window, or its close by the window manager, stops the run as SIGTERM does.
class StatusScreen : public QObject {
  Q_OBJECT

 public:
  // Needs the QApplication; lives on its thread.
  StatusScreen();
  ~StatusScreen() override;

  // Shows a new status window, centred, and returns once it is on screen.
  void openWindow();
  void closeWindow();
  void showStage(const QString& text);
  void showPosition(int position);
  // Returns the file chosen in the dialog, above the window, opened in firstFolder before
  // there is a last source's folder; "" when cancelled.
  QString askSource(const QString& firstFolder);
  // Shows box above the window; returns the index in box.buttons of the one clicked, none
  // for OK.
  std::optional<size_t> ask(const BoxText& box);
  // Asks for one of items, current first to hand; returns its index, none when cancelled.
  std::optional<qsizetype> askItem(const QString& caption, const QString& question,
                                   const QStringList& items, int current);

 signals:
  void stageShown(const QString& text);
  void positionShown(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename Task>
  auto onGuiThread(Task task);

  std::unique_ptr<TfrmSplash> window_;
};
