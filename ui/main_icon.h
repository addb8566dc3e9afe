#pragma once

#include <QIcon>

// Returns MAINICON, the program icon: a pale page with a folded corner and blue lines of text,
// in the eight sizes from 128 down to 16 pixels.
QIcon mainIcon();
