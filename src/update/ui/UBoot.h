// The update window: the gateway's address, what to update and whether to read it
// back; it checks that the gateway answers, writes the updater's parameter file
// and runs the updater.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QDialog>

#include "update/Send_Ping.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qs480 {

class Messages;

class TFBoot : public QDialog {
    Q_OBJECT
public:
    // Runs the updater program and waits for it (the main window's Start_Program).
    using Program_Runner = std::function<void(const QString& program)>;
    using Echo_Factory = std::function<std::unique_ptr<Echo_Client>(const QString& host)>;

    TFBoot(Messages& messages, Program_Runner runProgram, QWidget* parent = nullptr);

    int Form_Type = 1;  // 1: update over Ethernet (UDP), the only mode of this model
    int ping_res = 0;

    void Set_Lang();
    void Btn_UpdateClick();
    // The reachability check on the typed address; true when the gateway answered.
    bool Send_Ping();
    void setEchoFactory(Echo_Factory factory) { m_echoFactory = std::move(factory); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    QString Typed_Address() const;

    Messages& m_messages;
    Program_Runner m_runProgram;
    Echo_Factory m_echoFactory = Make_Echo_Client;

    QLabel* L_SW_Desc = nullptr;
    QWidget* P_IP_Address = nullptr;
    QWidget* P_Options = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Update = nullptr;
};

} // namespace qs480
