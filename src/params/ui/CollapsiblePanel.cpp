/*
 * Paints and drives the collapsible category panels. PanelHeader draws its own gradient, state
 * box, elided caption and chevrons, and tracks the pointer so that a left press and release inside
 * it emit clicked. CollapsiblePanel owns a header and a body; its collapsed state lives in the
 * header, and every change goes through setCollapsed, which hides the body and fixes its height to
 * the header alone or to the full height. CategoryPanelGroup keeps the panels in a vertical layout
 * ahead of a closing stretch inside a resizable scroll area and can scroll it by scroll-bar steps.
 */
#include "params/ui/CollapsiblePanel.h"

#include <algorithm>
#include <cstdlib>

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/ui/WindowStyle.h"

namespace qs480 {

namespace {

const QColor Header_Colour(231, 216, 216);
const QColor Caption_Colour(Qt::gray);
const QColor Chevron_Colour(96, 96, 96);
const QColor Chevron_Hot_Colour(Qt::red);
// Used both for the state box and for placing the caption to its right.
constexpr int Picture_Size = 11;
constexpr int Chevron_Width = 10;

} // namespace

PanelHeader::PanelHeader(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Header"));
    setCursor(Qt::PointingHandCursor);
    setFont(verdana(15, true, true));
    // Makes the widget repaint when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void PanelHeader::setCaption(const QString& caption)
{
    m_caption = caption;
    // update only schedules a repaint, so several setters in a row paint once.
    update();
}

void PanelHeader::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    update();
}

void PanelHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // A vertical gradient from a slightly lighter shade at the top to the header colour at the
    // bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Header_Colour.lighter(106));
    gradient.setColorAt(1, Header_Colour);
    p.fillRect(rect(), gradient);
    p.setPen(Header_Colour.darker(115));
    // Drawn at height() - 1 so the separating line lies inside the widget.
    p.drawLine(0, height() - 1, width(), height() - 1);

    paintStatePicture(p);

    p.setPen(Caption_Colour);
    // 8 + 11 + 6 = 25: the box's left edge, its width and a gap.
    const int captionLeft = 8 + Picture_Size + 6;
    // For a 400-pixel-wide header the caption gets 400 - 25 - 10 - 16 = 349 pixels and is cut with
    // an ellipsis beyond that.
    const QRect captionRect(captionLeft, 0, width() - captionLeft - Chevron_Width - 16, height());
    p.drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fontMetrics().elidedText(m_caption, Qt::ElideRight, captionRect.width()));

    paintChevron(p);
}

// A small box at the left: a minus while the panel is open, a plus while it is closed.
void PanelHeader::paintStatePicture(QPainter& p) const
{
    // The half-pixel offsets put the 1-pixel lines on pixel centres, which keeps them sharp under
    // antialiasing; with a 24-pixel header, the box's top is (24 - 11) / 2 + 0.5 = 6.5 because of
    // integer division.
    const QRectF box(8.5, (height() - Picture_Size) / 2 + 0.5, Picture_Size - 1, Picture_Size - 1);
    p.setPen(QPen(Caption_Colour, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    const QPointF c = box.center();
    p.setPen(QPen(Chevron_Colour, 1.5));
    p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
    // The horizontal bar is always drawn; the vertical one, added only while collapsed, turns the
    // minus into a plus.
    if (m_collapsed)
        p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
}

// Two stacked chevrons at the right, pointing up (collapse) or down (expand).
void PanelHeader::paintChevron(QPainter& p) const
{
    // For a header of 400 by 24: right 390, left 380, mid 385, and the two chevrons start at y 8
    // and 13.
    const qreal right = width() - 10;
    const qreal left = right - Chevron_Width;
    const qreal mid = (left + right) / 2;
    const qreal top = height() / 2.0 - 4;
    const qreal arm = 3.5;
    QPainterPath path;
    for (qreal y : {top, top + 5}) {
        // Collapsed puts the tip 3.5 below the ends, so the chevrons point down; expanded puts it
        // above, so they point up.
        const qreal tip = m_collapsed ? y + arm : y;
        const qreal ends = m_collapsed ? y : y + arm;
        path.moveTo(left, ends);
        path.lineTo(mid, tip);
        path.lineTo(right, ends);
    }
    p.setPen(QPen(m_hot ? Chevron_Hot_Colour : Chevron_Colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void PanelHeader::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QWidget::enterEvent(event);
}

void PanelHeader::leaveEvent(QEvent* event)
{
    m_hot = false;
    // Leaving also cancels a press, so pressing, leaving, coming back and releasing is not a
    // click.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void PanelHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    // Every press is accepted, so none reaches the parent widget.
    event->accept();
}

void PanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even when the pointer is outside,
    // hence the rect check: releasing elsewhere cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Emitted after the state is reset, so a handler sees the header idle.
    if (click)
        emit clicked();
}

CollapsiblePanel::CollapsiblePanel(int headerHeight, QWidget* parent)
    : QWidget(parent)
    , m_header(new PanelHeader(this))
    , m_body(new QWidget(this))
    , m_headerHeight(headerHeight)
    , m_fullHeight(headerHeight)
{
    m_body->setObjectName(QStringLiteral("Body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setFixedHeight(headerHeight);
    layout->addWidget(m_header);
    // Stretch 1 gives the body whatever height the panel has beyond the header.
    layout->addWidget(m_body, 1);
    connect(m_header, &PanelHeader::clicked, this, [this] { setCollapsed(!isCollapsed()); });
    // Applies the fixed height at once; without it the panel would size freely until its first
    // change.
    applyHeight();
}

void CollapsiblePanel::setFullHeight(int height)
{
    // Clamped so an expanded panel is never shorter than its header: 10 with a 24-pixel header
    // gives 24.
    m_fullHeight = std::max(height, m_headerHeight);
    applyHeight();
}

void CollapsiblePanel::setCollapsed(bool collapsed)
{
    // No-op on an unchanged state, so collapsedChanged fires only on a real change.
    if (collapsed == isCollapsed())
        return;
    m_header->setCollapsed(collapsed);
    // A hidden body also keeps its controls out of keyboard focus.
    m_body->setVisible(!collapsed);
    applyHeight();
    emit collapsedChanged(collapsed);
}

void CollapsiblePanel::applyHeight()
{
    // setFixedHeight sets both minimum and maximum, so the group's layout cannot stretch or
    // squeeze a panel.
    setFixedHeight(isCollapsed() ? m_headerHeight : m_fullHeight);
}

CategoryPanelGroup::CategoryPanelGroup(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With tracking on, the value changes while the thumb is dragged, so the content follows the
    // drag.
    verticalScrollBar()->setTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    m_content->setObjectName(QStringLiteral("Content"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The closing stretch keeps the panels packed at the top when they are shorter than the
    // viewport.
    layout->addStretch(1);
    setWidget(m_content);
    // The content is resized to the viewport, which together with the horizontal bar being off
    // keeps it at the viewport's width.
    setWidgetResizable(true);
}

CollapsiblePanel* CategoryPanelGroup::addPanel(const QString& objectName)
{
    auto* panel = new CollapsiblePanel(Header_Height, m_content);
    panel->setObjectName(objectName);
    // The cast relies on the layout the constructor installed on m_content.
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    // With two panels the layout holds three items, so the new one goes in at index 2, just before
    // the stretch.
    layout->insertWidget(layout->count() - 1, panel);  // before the closing stretch
    m_panels.append(panel);
    return panel;
}

void CategoryPanelGroup::scrollLines(int lines)
{
    const auto action = lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    // Each action moves by one single step of the bar, so -3 gives three steps up and 0 does
    // nothing.
    for (int i = std::abs(lines); i > 0; --i)
        verticalScrollBar()->triggerAction(action);
}

} // namespace qs480
