#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The status window: a borderless, topmost blue box with the stage text over a progress bar.
class TfrmSplash : public QWidget {
 public:
  // Builds the window for a screen where the window's font measures textHeight pixels.
  explicit TfrmSplash(int textHeight);

  QProgressBar* ProgressBar1;
  QWidget* Image1;
  QLabel* Label1;

  // Replaces the stage text and fits the label to it; draws nothing by itself.
  void setStageText(const QString& text);
  // Moves the bar; returns at once when the position is unchanged, else draws before returning.
  void setPosition(int position);
};

// The one status window; owned by the application.
extern TfrmSplash* frmSplash;

// Returns the height of text in the window's font at dpi: 13 at 96, 16 at 120, 20 at 144.
int textHeightAt(int dpi);

// Returns value scaled from the 16-pixel design text height to textHeight, to the nearest pixel.
int scaled(int value, int textHeight);

// Creates frmSplash for the primary screen, centres and shows it, and returns once it is on
// screen, so that later repaints draw at once.
void createSplash();
