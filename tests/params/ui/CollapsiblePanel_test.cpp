/*
 * Drives CategoryPanelGroup and its CollapsiblePanel children through real widget events and
 * painting. Header clicks collapse and expand a panel, and the panels below move with it. Hovering
 * a header turns its chevron red, each header is painted in its own colour, and scrollLines moves
 * the vertical bar in single steps. The PanelGroup fixture stacks two shown panels and puts a line
 * edit inside the first panel's body.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "params/ui/CollapsiblePanel.h"

namespace qs480 {
namespace {

// Scans every pixel of a grab of the widget. Any pixel with red above 200 and green and blue both
// below 90 counts as red.
bool hasRedPixel(QWidget* w)
{
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

class PanelGroup : public ::testing::Test {
protected:
    // The first panel is 120 high, so the second starts at y 120. The line edit is a child of the
    // first panel's body, so it hides and shows with that panel.
    PanelGroup()
    {
        group.resize(300, 200);
        first = group.addPanel(QStringLiteral("First"));
        second = group.addPanel(QStringLiteral("Second"));
        first->setCaption(QStringLiteral("1. One"));
        first->setFullHeight(120);
        second->setFullHeight(90);
        field = new QLineEdit(first->body());
        field->setGeometry(10, 10, 50, 21);
        group.show();
    }

    CategoryPanelGroup group;
    CollapsiblePanel* first;
    CollapsiblePanel* second;
    QLineEdit* field;
};

// Collapsing leaves only the 24-pixel header. The second panel's new position is checked only
// after processEvents has run the pending events.
TEST_F(PanelGroup, AHeaderClickCollapsesAndExpandsItsPanelAndTheStackFollows)
{
    EXPECT_EQ(first->header()->height(), 24);
    EXPECT_EQ(second->y(), 120);

    QTest::mouseClick(first->header(), Qt::LeftButton);
    EXPECT_TRUE(first->isCollapsed());
    EXPECT_EQ(first->height(), 24);
    EXPECT_FALSE(field->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(second->y(), 24);

    // A new full height while collapsed applies when the panel opens again.
    first->setFullHeight(130);
    EXPECT_EQ(first->height(), 24);
    QTest::mouseClick(first->header(), Qt::LeftButton);
    EXPECT_FALSE(first->isCollapsed());
    EXPECT_EQ(first->height(), 130);
    EXPECT_TRUE(field->isVisible());
}

TEST_F(PanelGroup, TheChevronTurnsRedUnderThePointer)
{
    PanelHeader* header = first->header();
    EXPECT_FALSE(hasRedPixel(header));

    // Local, window and global positions for a pointer entering the header near its top-left
    // corner.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(header, &enter);
    EXPECT_TRUE(header->isChevronHot());
    EXPECT_TRUE(hasRedPixel(header));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(header, &leave);
    EXPECT_FALSE(header->isChevronHot());
    EXPECT_FALSE(hasRedPixel(header));
}

TEST_F(PanelGroup, TheHeaderIsDrawnInItsOwnColour)
{
    // Samples the middle of the header three pixels above its bottom edge, allowing 6 per channel
    // for rounding and antialiasing.
    const QImage image = first->header()->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() - 3);
    EXPECT_NEAR(c.red(), 231, 6);
    EXPECT_NEAR(c.green(), 216, 6);
    EXPECT_NEAR(c.blue(), 216, 6);
}

// Shrinking the group to 100 high gives the bar a range. Two lines move the bar two single steps,
// capped at its maximum, and minus five lines clamps it at 0.
TEST_F(PanelGroup, ScrollingByLinesMovesTheBarOneStepPerLine)
{
    group.resize(300, 100);
    QApplication::processEvents();
    QScrollBar* bar = group.verticalScrollBar();
    group.scrollLines(2);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 2 * bar->singleStep()));
    group.scrollLines(-5);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
} // namespace qs480
