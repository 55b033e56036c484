// The look every window of the configurator shares: background RGB 248, 247, 237,
// Verdana (or the closest sans-serif the system has), and the title panel with the
// software code in large grey letters and the window's own title under it.
#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QLabel;
class QPushButton;
class QWidget;

namespace qs480 {

inline const QColor Window_Colour(248, 247, 237);

// Verdana at the given size; `pixels` true for a pixel size, false for points.
QFont verdana(int size, bool pixels, bool bold = false);

// Background colour and font for a window (font in points, or pixels when `pixels`).
void applyWindowStyle(QWidget* window, int fontSize = 8, bool pixels = false);

// A button of an editor's bottom row, at `place` (0, 1, ...) from the left, with its
// bottom `bottomMargin` pixels above the window's. Enter belongs to the editor's
// tables, so the button is never pressed by it.
QPushButton* makeEditorButton(QWidget* window, const char* name, int place, QSize size, int bottomMargin);

// Moves a window to the middle of its screen.
void centreOnScreen(QWidget* window);

// The two title labels: the software code (grey, Verdana 32 px) and the window's
// title under it (grey, bold). Placed at (16, 8) and (16, 42) of `parent`.
struct TitleLabels {
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};
TitleLabels makeTitleLabels(QWidget* parent);

} // namespace qs480
