/*
 * Gives the configurator's windows a shared look: a Verdana font helper, window background and
 * font, bottom-row editor buttons, centring and the two title labels.
 */
#include "shell/ui/WindowStyle.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "shell/UComon.h"

namespace qs480 {

QFont verdana(int size, bool pixels, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    // The sans-serif hint lets Qt fall back when Verdana is missing.
    font.setStyleHint(QFont::SansSerif);
    if (pixels)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    font.setBold(bold);
    return font;
}

void applyWindowStyle(QWidget* window, int fontSize, bool pixels)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    window->setPalette(palette);
    // Without auto-fill a child widget does not paint its palette's Window colour.
    window->setAutoFillBackground(true);
    window->setFont(verdana(fontSize, pixels));
}

QPushButton* makeEditorButton(QWidget* window, const char* name, int place, QSize size, int bottomMargin)
{
    auto* button = new QPushButton(window);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    // Buttons step by width + 8 from x = 8: with width 75 they sit at 8, 91, 174. The top uses the
    // window's current height, so size the window first.
    button->setGeometry(8 + place * (size.width() + 8), window->height() - size.height() - bottomMargin, size.width(),
                        size.height());
    return button;
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* s = window->screen()) {
        // The frame geometry includes the title bar, so the whole window is centred.
        QRect frame = window->frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

TitleLabels makeTitleLabels(QWidget* parent)
{
    auto* code = new QLabel(SW_Code, parent);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    // A pixel size, so the title looks the same whatever the screen's point scaling.
    code->setFont(verdana(32, true));
    code->setStyleSheet(QStringLiteral("color: grey;"));
    code->move(16, 8);
    code->adjustSize();

    auto* desc = new QLabel(parent);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    desc->setFont(verdana(8, false, true));
    desc->setStyleSheet(QStringLiteral("color: grey;"));
    desc->move(16, 42);
    return {code, desc};
}

} // namespace qs480
