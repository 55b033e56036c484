// The main window: product identity, the active configuration and the numbered
// configuration steps.
#pragma once

#include <QWidget>

class QLabel;

namespace qs480 {

class Messages;

class TFZaroravevoeFirmWare : public QWidget {
    Q_OBJECT
public:
    explicit TFZaroravevoeFirmWare(Messages& messages, QWidget* parent = nullptr);

    void Set_Lang();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void Show_Active_Configuration();

    Messages& m_messages;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
};

} // namespace qs480
