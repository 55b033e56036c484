/*
 * Builds the about box at fixed positions: a drawn logo, product name, description, code, version
 * and document code, the home page address and an OK button. The logo and the address are
 * Home_Link labels, which open the home page in the desktop's browser when clicked with the left
 * button. makerLogo() is static and draws on a 100 by 100 grid scaled to any size. showEvent fixes
 * the window size each time the box is shown.
 */
#include "shell/ui/UAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

#include "shell/Maker.h"
#include "shell/UComon.h"
#include "shell/ui/WindowStyle.h"

namespace qs480 {
namespace {

void openHomePage()
{
    QDesktopServices::openUrl(QUrl(makerAddress(Maker_Home_Path)));
}

// A label that opens the maker's home page when clicked.
class Home_Link : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only the left button opens the page; other buttons fall through and do nothing.
        if (event->button() == Qt::LeftButton)
            openHomePage();
    }
};

QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    if (bold)
        label->setFont(verdana(8, false, true));
    // Each label sizes itself to its text, so only its top-left corner is fixed.
    label->adjustSize();
    return label;
}

} // namespace

QPixmap TFAbout::makerLogo(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling maps the 100 by 100 drawing grid onto the requested size; for a 96 by 96 logo each
    // grid unit is 0.96 pixels.
    p.scale(size.width() / 100.0, size.height() / 100.0);
    // A blue rounded square with a white "V" and an orange signal arc.
    QLinearGradient fill(0, 0, 0, 100);
    fill.setColorAt(0, QColor(0, 96, 192));
    fill.setColorAt(1, QColor(0, 56, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A 4-unit margin on every side leaves room for the antialiased edges of the square.
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 18, 18);
    QPainterPath v;
    v.moveTo(22, 24);
    v.lineTo(50, 80);
    v.lineTo(78, 24);
    p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    p.setPen(QPen(QColor(240, 140, 0), 6, Qt::SolidLine, Qt::RoundCap));
    // An arc from 0 to 90 degrees, in sixteenths of a degree, is the quarter that runs from the
    // right over the top, in the logo's upper right corner.
    p.drawArc(QRectF(60, 8, 30, 30), 0, 90 * 16);
    return pixmap;
}

TFAbout::TFAbout(QWidget* parent)
    : QDialog(parent)
{
    FormCreate();
}

void TFAbout::FormCreate()
{
    setObjectName(QStringLiteral("FAbout"));
    // The flags give a title and a close button but no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    applyWindowStyle(this);
    setWindowTitle(SW_Code);

    auto* logo = new Home_Link(this);
    logo->setObjectName(QStringLiteral("Image2"));
    logo->setGeometry(12, 12, 96, 96);
    logo->setPixmap(makerLogo(QSize(96, 96)));
    logo->setCursor(Qt::PointingHandCursor);

    fixedLabel(this, "Label1", QStringLiteral("Software Zaroravevo "), 124, 12, true);
    fixedLabel(this, "Label2", SW_Desc, 124, 30);
    fixedLabel(this, "Label6", QStringLiteral("Software Code : "), 124, 54);
    fixedLabel(this, "Label9", SW_Code, 240, 54, true);
    fixedLabel(this, "Label3", QStringLiteral("Version :"), 124, 72);
    fixedLabel(this, "Label10", SW_Version, 240, 72, true);
    fixedLabel(this, "Label8", QStringLiteral("Document Code :"), 124, 90);
    fixedLabel(this, "Label12", QStringLiteral("QM480"), 240, 90, true);

    auto* address = new Home_Link(Maker_Host, this);
    address->setObjectName(QStringLiteral("Label4"));
    address->move(12, 118);
    address->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    address->setCursor(Qt::PointingHandCursor);
    address->adjustSize();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("LbButton1"));
    ok->setGeometry(335, 112, 80, 28);
    // OK only accepts the dialog; the box collects no input.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::showEvent(QShowEvent* event)
{
    // The size is set at every showing, before the base class shows the window.
    setFixedSize(425, 148);
    QDialog::showEvent(event);
}

} // namespace qs480
