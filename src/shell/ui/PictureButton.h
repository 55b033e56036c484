// Picture buttons: a picture with the caption beside it, left-aligned, as the step
// buttons and the OK / Cancel buttons of every window carry them; or a picture alone.
#pragma once

#include <QRect>

#include "shell/ui/Pictures.h"

class QPushButton;
class QWidget;

namespace qs480 {

// A button named `objectName` at `geometry` with `which` and a left-aligned caption
// (set later by the window's Set_Lang). Not a default button: Enter in a window
// never presses it by itself.
QPushButton* makePictureButton(QWidget* parent, const char* objectName, Picture which, const QRect& geometry);

// A button with nothing but its picture (its meaning is in its hint).
QPushButton* makePictureOnlyButton(QWidget* parent, const char* objectName, Picture which, const QRect& geometry);

// A horizontal line, as the separators between a window's parts.
QWidget* makeSeparator(QWidget* parent, const QRect& geometry);

} // namespace qs480
