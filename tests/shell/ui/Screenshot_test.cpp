// Renders the main window as the README shows it. With QS480_SCREENSHOT set to a
// file name the picture is also written there:
//   QS480_SCREENSHOT=docs/screenshot-main.png build/bin/uitest_shell --gtest_filter='Screenshot.*'
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "shell/ui/Pictures.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

// Pixels that are not (nearly) transparent.
int inkedPixels(const QImage& image)
{
    // Counts pixels with alpha above 128, so faint anti-aliased edges do not make a blank picture
    // pass.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

TEST(Pictures, EveryPictureDrawsAtEverySizeAndDisabledInGrey)
{
    // Walks every integer from 0 to Picture::Cancel and treats each as a Picture.
    for (int i = 0; i <= static_cast<int>(Picture::Cancel); ++i) {
        const QIcon icon = picture(static_cast<Picture>(i));
        for (const int side : {16, 24, 36, 72}) {
            const QImage image = icon.pixmap(side).toImage();
            EXPECT_EQ(image.size(), QSize(side, side)) << i;
            // More than a tenth of the square must be inked: at 16 pixels that is more than 25 of
            // 256, at 72 more than 518 of 5184.
            EXPECT_GT(inkedPixels(image), side * side / 10) << "picture " << i << " at " << side;
        }
        const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const QRgb p = disabled.pixel(x, y);
                // Only clearly opaque pixels are checked. In the disabled form their red must
                // equal their blue, which a grey rendering satisfies.
                if (qAlpha(p) > 200) {
                    EXPECT_EQ(qRed(p), qBlue(p)) << i;
                }
            }
        }
    }
}

TEST(Screenshot, MainWindowWithAnOpenProject)
{
    testing::Workspace ws;
    ws.openProject(QStringLiteral("Line_3"));
    testing::ScriptedMessages messages;
    TFZaroravevoeFirmWare window(messages);
    window.show();
    const QPixmap shot = window.grab();
    // The grab is measured in logical pixels by dividing by the device pixel ratio, so a
    // high-density screen still gives 694 by 484.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(694, 484));
    // Without the variable the test only checks the size and writes no file.
    const QByteArray target = qgetenv("QS480_SCREENSHOT");
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(target), "PNG"));
    }
}

} // namespace
} // namespace qs480
