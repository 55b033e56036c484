// qs480-make-icons: draws the program's icon, a gateway passing data both ways, in
// the palette of the window pictures, and writes it as qs480.svg and as
// qs480-<size>.png for the usual icon sizes into the folder given.
//
//   qs480-make-icons OUT_DIR
//
// The icons in packaging/icons are made with it (`cmake --build build --target
// qs480_icons`); the SVG and the PNGs come from the one list of shapes below.
#include <cstdio>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace {

// The shapes are drawn on a 24 by 24 grid, like the button pictures.
constexpr double Grid = 24.0;
const int Png_Sizes[] = {16, 32, 48, 64, 128, 256};

const QColor Line(52, 64, 84);
const QColor Paper(255, 255, 255);
const QColor Accent(38, 110, 184);
const QColor Accent_Edge(30, 88, 147);
const QColor Good(46, 150, 90);

struct Shape {
    enum class Kind { Rounded_Rect, Polyline } kind;
    QRectF rect;                  // Rounded_Rect
    double radius = 0;            // Rounded_Rect
    std::vector<QPointF> points;  // Polyline
    QColor fill;                  // invalid: not filled
    QColor stroke;
    double width = 1.0;
};

Shape roundedRect(QRectF rect, double radius, QColor fill, QColor stroke, double width)
{
    return {Shape::Kind::Rounded_Rect, rect, radius, {}, fill, stroke, width};
}

Shape polyline(std::vector<QPointF> points, QColor stroke, double width)
{
    return {Shape::Kind::Polyline, {}, 0, std::move(points), QColor(), stroke, width};
}

std::vector<Shape> icon()
{
    return {
        // The tile.
        roundedRect({1.5, 1.5, 21, 21}, 4.5, Accent, Accent_Edge, 1.0),
        // The gateway.
        roundedRect({4.5, 5, 15, 14}, 2, Paper, Line, 1.2),
        // Data from the EtherCAT side to the OPC UA side...
        polyline({{7.5, 9.5}, {16.5, 9.5}}, Accent, 2.0),
        polyline({{14.5, 7.5}, {16.5, 9.5}, {14.5, 11.5}}, Accent, 2.0),
        // ...and back.
        polyline({{16.5, 14.5}, {7.5, 14.5}}, Good, 2.0),
        polyline({{9.5, 12.5}, {7.5, 14.5}, {9.5, 16.5}}, Good, 2.0),
    };
}

QString svgColour(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("none"); }

QString number(double v) { return QString::number(v, 'g', 6); }

QByteArray svg(const std::vector<Shape>& shapes)
{
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                               "viewBox=\"0 0 24 24\">\n");
    for (const Shape& shape : shapes) {
        const QString paint = QStringLiteral("fill=\"%1\" stroke=\"%2\" stroke-width=\"%3\" "
                                             "stroke-linecap=\"round\" stroke-linejoin=\"round\"")
                                  .arg(svgColour(shape.fill), svgColour(shape.stroke), number(shape.width));
        if (shape.kind == Shape::Kind::Rounded_Rect) {
            s += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6/>\n")
                     .arg(number(shape.rect.x()), number(shape.rect.y()), number(shape.rect.width()),
                          number(shape.rect.height()), number(shape.radius), paint);
        } else {
            QStringList points;
            for (const QPointF& p : shape.points)
                points << number(p.x()) + QLatin1Char(',') + number(p.y());
            s += QStringLiteral("  <polyline points=\"%1\" %2/>\n").arg(points.join(QLatin1Char(' ')), paint);
        }
    }
    s += QStringLiteral("</svg>\n");
    return s.toUtf8();
}

QImage png(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / Grid, size / Grid);
    for (const Shape& shape : shapes) {
        p.setPen(QPen(shape.stroke, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        if (shape.kind == Shape::Kind::Rounded_Rect) {
            p.drawRoundedRect(shape.rect, shape.radius, shape.radius);
        } else {
            p.drawPolyline(shape.points.data(), static_cast<int>(shape.points.size()));
        }
    }
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: qs480-make-icons OUT_DIR\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const std::vector<Shape> shapes = icon();
    bool ok = writeFile(out + QStringLiteral("/qs480.svg"), svg(shapes));
    for (int size : Png_Sizes)
        ok = png(shapes, size).save(out + QStringLiteral("/qs480-%1.png").arg(size), "PNG") && ok;
    if (!ok) {
        std::fprintf(stderr, "qs480-make-icons: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
