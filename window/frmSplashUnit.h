#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The status window: a borderless, topmost blue box with the stage text over a progress bar.
// It owns its controls; callers say what to show, never touch them.
class TfrmSplash : public QWidget {
 public:
  // Builds the window for a screen where the window's font measures textHeight pixels.
  explicit TfrmSplash(int textHeight);

  // Sets the bar's range, before any position is set.
  void setRange(int minimum, int maximum);
  // Replaces the stage text, fits the label to it and draws the whole window before returning.
  void showStage(const QString& text);
  // Moves the bar; draws before returning, and only when the bar's pixels change.
  void setPosition(int position);
  // Centres the window on its screen, shows it and returns once it is on screen, so that later
  // repaints draw at once.
  void showCentred();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Returns the bar's pixels at value, drawn off screen.
  QImage barAt(int value) const;

  QProgressBar* ProgressBar1;
  QWidget* Image1;
  QLabel* Label1;
  QImage shownBar_;  // the bar's pixels as last painted on screen
};

// Returns the height of text in the window's font at dpi: 13 at 96, 16 at 120, 20 at 144.
int textHeightAt(int dpi);

// Returns the text height for the primary screen's density.
int screenTextHeight();

// Returns value scaled from the 16-pixel design text height to textHeight, to the nearest pixel.
int scaled(int value, int textHeight);
