#pragma once

#include <QString>
#include <QWidget>

// Asks for the source file in the file dialog, above parent, on a screen where the window's
// font measures textHeight pixels. It opens in the folder the last source was taken from, or
// in firstFolder before there is one, and remembers the folder of a file taken. Returns the
// file accepted (typed names included, existing or not), or "" when cancelled.
QString askSourceFile(QWidget* parent, const QString& firstFolder, int textHeight);
