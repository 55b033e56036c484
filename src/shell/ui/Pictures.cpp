/*
 * Draws every button picture as vector shapes on a 24 by 24 grid, so one picture serves any size
 * and pixel density. picture() wraps the chosen enum value in an icon engine; whenever Qt needs
 * the icon, the engine centres and scales a square to the grid, takes the colour set for the icon
 * mode and hands a Pen to draw(). draw() switches to one drawing function per picture. Those
 * functions build their shapes only from the Pen helpers and the Ink colours it carries, so the
 * disabled look comes from the palette alone.
 */
#include "shell/ui/Pictures.h"

#include <cmath>
#include <numbers>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qs480 {
namespace {

// The palette of the set. A disabled button draws everything in greys.
struct Ink {
    QColor line;    // outlines
    QColor paper;   // light fill of documents, folders, boxes
    QColor accent;  // the picture's main colour
    QColor good;    // confirm, add
    QColor bad;     // close, cancel
    QColor light;   // accent highlights
};

Ink inkFor(QIcon::Mode mode)
{
    // Disabled gets a grey set with no hue; every other icon mode shares the full-colour set.
    if (mode == QIcon::Disabled)
        return {QColor(150, 150, 150), QColor(235, 235, 235), QColor(170, 170, 170), QColor(170, 170, 170),
                QColor(170, 170, 170), QColor(215, 215, 215)};
    return {QColor(52, 64, 84), QColor(255, 255, 255), QColor(38, 110, 184), QColor(46, 150, 90),
            QColor(200, 60, 50), QColor(198, 222, 245)};
}

// Every picture is drawn on a 24 by 24 grid.
class Pen {
public:
    Pen(QPainter& p, const Ink& ink)
        : m_p(p)
        , m_ink(ink)
    {
    }
    // Round caps and joins keep the short strokes at grid scale from ending in square corners; 1.6
    // grid units is the default width.
    QPen line(const QColor& c, qreal w = 1.6) const
    {
        return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    void shape(const QPainterPath& path, const QColor& fill, const QColor& stroke, qreal w = 1.6)
    {
        m_p.setPen(line(stroke, w));
        // Every helper sets both pen and brush before drawing, because the painter keeps whatever
        // the previous shape left.
        m_p.setBrush(fill);
        m_p.drawPath(path);
    }
    void rect(const QRectF& r, qreal radius, const QColor& fill, const QColor& stroke)
    {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        shape(path, fill, stroke);
    }
    void circle(QPointF c, qreal r, const QColor& fill, const QColor& stroke, qreal w = 1.6)
    {
        QPainterPath path;
        path.addEllipse(c, r, r);
        shape(path, fill, stroke, w);
    }
    void stroke(std::initializer_list<QPointF> points, const QColor& c, qreal w = 1.6)
    {
        m_p.setPen(line(c, w));
        // Polylines are never filled, even when the points come back to the start.
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPolyline(std::data(points), static_cast<int>(points.size()));
    }
    // A sheet of paper with a folded corner.
    void document(const QRectF& r)
    {
        // The fold is cut as a diagonal from the top edge 4.5 units in from the right down to the
        // right edge 4.5 units below the top; the second stroke draws the fold's inner edges.
        const qreal fold = 4.5;
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - fold, r.top());
        path.lineTo(r.right(), r.top() + fold);
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        shape(path, m_ink.paper, m_ink.line);
        stroke({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}, m_ink.line,
               1.2);
    }
    // A badge is a filled circle of radius 5 outlined in a darker shade of its own colour, for a
    // sign such as plus to sit on.
    void badge(QPointF c, const QColor& colour) { circle(c, 5.0, colour, colour.darker(125), 1.2); }
    void plus(QPointF c, qreal s)
    {
        stroke({{c.x() - s, c.y()}, {c.x() + s, c.y()}}, Qt::white, 1.8);
        stroke({{c.x(), c.y() - s}, {c.x(), c.y() + s}}, Qt::white, 1.8);
    }
    const Ink& ink() const { return m_ink; }
    QPainter& painter() { return m_p; }

private:
    QPainter& m_p;
    Ink m_ink;
};

void drawNew(Pen& g)
{
    // The document runs from 4 to 17 across and 2.5 to 19.5 down, so the badge at 17.5, 17.5
    // overlaps its lower right corner.
    g.document({4, 2.5, 13, 17});
    for (qreal y : {9.0, 12.0, 15.0})
        g.stroke({{7, y}, {12.5, y}}, g.ink().line, 1.2);
    g.badge({17.5, 17.5}, g.ink().good);
    g.plus({17.5, 17.5}, 2.6);
}

void drawOpen(Pen& g)
{
    // The back of the folder is an open path; filling it closes it implicitly, and the front panel
    // drawn afterwards covers the lower part.
    QPainterPath back;
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 5);
    back.lineTo(8.5, 5);
    back.lineTo(10.5, 7.5);
    back.lineTo(19.5, 7.5);
    back.lineTo(19.5, 10);
    g.shape(back, g.ink().light, g.ink().line);
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(6, 11);
    front.lineTo(22, 11);
    front.lineTo(18.5, 19.5);
    front.closeSubpath();
    g.shape(front, g.ink().accent, g.ink().line);
}

void drawCommunication(Pen& g)
{
    // Two devices joined by a cable.
    g.rect({2.5, 4, 8, 6}, 1.2, g.ink().paper, g.ink().line);
    g.rect({13.5, 14, 8, 6}, 1.2, g.ink().paper, g.ink().line);
    g.stroke({{6.5, 10}, {6.5, 17}, {13.5, 17}}, g.ink().accent, 1.8);
    g.stroke({{10.5, 7}, {17.5, 7}, {17.5, 14}}, g.ink().accent, 1.8);
    g.circle({6.5, 17}, 1.6, g.ink().accent, g.ink().accent, 1.0);
    g.circle({17.5, 7}, 1.6, g.ink().accent, g.ink().accent, 1.0);
}

void drawGroup(Pen& g)
{
    // Stacked layers: variables gathered in groups.
    for (int i = 2; i >= 0; --i) {
        // Layers are drawn from the bottom (i = 2, y = 15) up to the top (i = 0, y = 5), so each
        // one overlaps the one below and the top layer, the only one in the accent colour, stays
        // whole.
        const qreal y = 5 + 5 * i;
        QPainterPath layer;
        layer.moveTo(12, y);
        layer.lineTo(21.5, y + 3.5);
        layer.lineTo(12, y + 7);
        layer.lineTo(2.5, y + 3.5);
        layer.closeSubpath();
        g.shape(layer, i == 0 ? g.ink().accent : g.ink().light, g.ink().line);
    }
}

void drawAccess(Pen& g)
{
    // A table of variables with the two directions of the process data.
    g.rect({2.5, 3, 13, 18}, 1.2, g.ink().paper, g.ink().line);
    // The header band is filled just inside the table outline, leaving the border stroke
    // uncovered.
    g.painter().fillRect(QRectF(3.3, 3.8, 11.4, 3.2), g.ink().light);
    for (qreal y : {7.0, 11.5, 16.0})
        g.stroke({{2.5, y}, {15.5, y}}, g.ink().line, 1.0);
    g.stroke({{7, 3}, {7, 21}}, g.ink().line, 1.0);
    // The upper arrow points right in the accent colour and the lower arrow points left in the
    // confirming colour.
    g.stroke({{17, 8.5}, {22, 8.5}}, g.ink().accent, 1.8);
    g.stroke({{19.8, 6.3}, {22, 8.5}, {19.8, 10.7}}, g.ink().accent, 1.8);
    g.stroke({{22, 15.5}, {17, 15.5}}, g.ink().good, 1.8);
    g.stroke({{19.2, 13.3}, {17, 15.5}, {19.2, 17.7}}, g.ink().good, 1.8);
}

void drawServer(Pen& g)
{
    // A server with the network it publishes to.
    g.rect({3, 3, 12, 7}, 1.2, g.ink().paper, g.ink().line);
    g.rect({3, 12, 12, 7}, 1.2, g.ink().paper, g.ink().line);
    for (qreal y : {6.5, 15.5}) {
        g.circle({6, y}, 1.0, g.ink().good, g.ink().good, 0.8);
        g.stroke({{9, y}, {12.5, y}}, g.ink().line, 1.2);
    }
    g.circle({18.5, 17.5}, 4.2, g.ink().light, g.ink().accent, 1.4);
    g.stroke({{14.3, 17.5}, {22.7, 17.5}}, g.ink().accent, 1.0);
    QPainterPath meridian;
    // A narrower ellipse with the globe's full height gives the meridian; its transparent fill
    // leaves the equator line and globe showing through.
    meridian.addEllipse(QPointF(18.5, 17.5), 1.8, 4.2);
    g.shape(meridian, Qt::transparent, g.ink().accent, 1.0);
}

void drawEsi(Pen& g)
{
    g.document({4, 2.5, 16, 19});
    g.stroke({{9.5, 9}, {6.5, 12}, {9.5, 15}}, g.ink().accent, 1.8);
    g.stroke({{14.5, 9}, {17.5, 12}, {14.5, 15}}, g.ink().accent, 1.8);
    g.stroke({{13, 8}, {11, 16}}, g.ink().line, 1.4);
}

void drawUpdate(Pen& g)
{
    // A device receiving data.
    g.rect({3.5, 12, 17, 9}, 1.5, g.ink().paper, g.ink().line);
    for (qreal x : {7.0, 10.5, 14.0})
        g.circle({x, 16.5}, 1.0, g.ink().good, g.ink().good, 0.8);
    g.stroke({{12, 2.5}, {12, 9.5}}, g.ink().accent, 2.2);
    g.stroke({{8.5, 6.5}, {12, 10}, {15.5, 6.5}}, g.ink().accent, 2.2);
}

void drawInformation(Pen& g)
{
    g.circle({12, 12}, 9.5, g.ink().accent, g.ink().accent.darker(125));
    g.circle({12, 7.3}, 1.5, Qt::white, Qt::white, 0.5);
    g.stroke({{12, 10.8}, {12, 17.5}}, Qt::white, 2.6);
}

void drawOptions(Pen& g)
{
    // A gear.
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // The rim has 32 points, four per tooth, each step 11.25 degrees; shifting by half a step
        // makes steps 0 and 1 sit at -5.6 and +5.6 degrees, so the first tooth is centred on the
        // right-hand axis.
        const qreal angle = (i - 0.5) * 2 * std::numbers::pi / (teeth * 4);
        // The first two points of each group of four lie on the outer radius 10 and the other two
        // at 7.6, which forms the tooth and the gap after it.
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? 10.0 : 7.6;
        const QPointF pt(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(12, 12), 3.2, 3.2);
    // The odd-even rule turns the inner circle into a hole, so the gear is drawn in one path.
    gear.setFillRule(Qt::OddEvenFill);
    g.shape(gear, g.ink().accent, g.ink().accent.darker(125), 1.2);
}

void drawClose(Pen& g)
{
    // The power symbol.
    g.circle({12, 12}, 10.5, g.ink().bad, g.ink().bad.darker(125), 1.2);
    g.painter().setPen(g.line(Qt::white, 2.4));
    g.painter().setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock: starting at
    // 125 degrees and running 290 leaves a 70-degree gap centred at the top, where the vertical
    // bar is drawn.
    g.painter().drawArc(QRectF(6.5, 6.8, 11, 11), 125 * 16, 290 * 16);
    g.stroke({{12, 4.8}, {12, 11.5}}, Qt::white, 2.4);
}

void drawOK(Pen& g)
{
    g.circle({12, 12}, 9.5, g.ink().good, g.ink().good.darker(125), 1.2);
    g.stroke({{7.5, 12.3}, {10.7, 15.5}, {16.8, 8.8}}, Qt::white, 2.4);
}

void drawCancel(Pen& g)
{
    g.circle({12, 12}, 9.5, g.ink().bad, g.ink().bad.darker(125), 1.2);
    g.stroke({{8.5, 8.5}, {15.5, 15.5}}, Qt::white, 2.4);
    g.stroke({{15.5, 8.5}, {8.5, 15.5}}, Qt::white, 2.4);
}

void draw(Picture which, Pen& g)
{
    // The switch has a case for every enumerator; a value outside the enumeration draws nothing.
    switch (which) {
    case Picture::New_Configuration: return drawNew(g);
    case Picture::Open_Configuration: return drawOpen(g);
    case Picture::Communication: return drawCommunication(g);
    case Picture::EtherCAT_Group: return drawGroup(g);
    case Picture::EtherCAT_Access: return drawAccess(g);
    case Picture::OPC_UA_Server: return drawServer(g);
    case Picture::ESI_File: return drawEsi(g);
    case Picture::Update_Device: return drawUpdate(g);
    case Picture::Information: return drawInformation(g);
    case Picture::Options: return drawOptions(g);
    case Picture::Close: return drawClose(g);
    case Picture::OK: return drawOK(g);
    case Picture::Cancel: return drawCancel(g);
    }
}

class Picture_Engine : public QIconEngine {
public:
    explicit Picture_Engine(Picture which)
        : m_which(which)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The picture is square, so it takes the shorter side and is centred on the longer one: a
        // 40 by 24 rect gives side 24 and an 8-pixel shift to the right.
        const qreal side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        // After this scale one grid unit is side / 24 pixels, so the drawing functions can use
        // grid coordinates throughout.
        painter->scale(side / 24.0, side / 24.0);
        Pen pen(*painter, inkFor(mode));
        draw(m_which, pen);
        // Restoring undoes the transform, hints, pen and brush, so the caller's painter is left as
        // it was.
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap is made in device pixels, so a 24 by 24 request at scale 2 gives 48 by 48;
        // the inner scope ends the painter before the pixmap is returned.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), pm.size()), mode, state);
        }
        // The pixel ratio makes the 48 by 48 pixmap report a 24 by 24 logical size, so it shows
        // sharp and at the requested size.
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    // A clone keeps only the picture choice, because the engine holds no other state.
    QIconEngine* clone() const override { return new Picture_Engine(m_which); }
    QString key() const override { return QStringLiteral("qs480-picture"); }

private:
    Picture m_which;
};

} // namespace

QIcon picture(Picture which)
{
    // The icon takes ownership of the engine, which then draws it on demand.
    return QIcon(new Picture_Engine(which));
}

} // namespace qs480
