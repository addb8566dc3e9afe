#pragma once

#include <QIcon>

class QPainter;

// Returns MAINICON, the program icon: a pale page with a folded corner and blue lines of text,
// in the eight sizes from 128 down to 16 pixels.
QIcon mainIcon();

// Draws the program icon's page at size pixels square on painter, from its top-left corner; the
// icon's images and the menu icons are drawn with it.
void drawMainIcon(QPainter& painter, int size);
