#pragma once

#include <QIcon>

class QPainter;

// Returns MAINICON, the program icon: a phone with an open book on its screen, in the eight sizes
// from 128 down to 16 pixels.
QIcon mainIcon();

// Draws the program icon at size pixels square on painter, from its top-left corner; the icon's
// images and the menu icons, and the scalable one, are drawn with it.
void drawMainIcon(QPainter& painter, int size);
