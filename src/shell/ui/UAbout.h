// The about box: product identity, version and the maker's address.
#pragma once

#include <QDialog>

namespace qs480 {

class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    // The maker's logo, drawn at the given size.
    static QPixmap makerLogo(const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
};

} // namespace qs480
