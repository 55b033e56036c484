/*
 * Builds the push buttons and separator lines the windows place at fixed positions. Both button
 * makers share one helper that names, places and pictures the button, then each sizes the picture
 * to the button's height.
 */
#include "shell/ui/PictureButton.h"

#include <QFrame>
#include <QPushButton>

namespace qs480 {
namespace {

QPushButton* makeButton(QWidget* parent, const char* objectName, Picture which, const QRect& geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(geometry);
    button->setIcon(picture(which));
    // Neither button becomes a dialog's default, so Enter in a window is left to the window's own
    // connections and cannot press a second button as well.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

QPushButton* makePictureButton(QWidget* parent, const char* objectName, Picture which, const QRect& geometry)
{
    QPushButton* button = makeButton(parent, objectName, which, geometry);
    // The picture is kept inside the button's height and is at most 24 pixels on a side: a 30-high
    // button gives min(24, 20), so 20.
    const int side = std::min(24, geometry.height() - 10);
    button->setIconSize(QSize(side, side));
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
    return button;
}

QPushButton* makePictureOnlyButton(QWidget* parent, const char* objectName, Picture which, const QRect& geometry)
{
    QPushButton* button = makeButton(parent, objectName, which, geometry);
    // With no caption the picture takes the height less a 14-pixel margin, with no cap: a 30-high
    // button gives a 16-pixel picture.
    const int side = geometry.height() - 14;
    button->setIconSize(QSize(side, side));
    return button;
}

QWidget* makeSeparator(QWidget* parent, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setGeometry(geometry);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace qs480
