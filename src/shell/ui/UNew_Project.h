// The new-configuration dialog: asks for a name and creates the project folder,
// which then becomes the active project. Errors keep the dialog open with the name
// as typed, so it can be corrected.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qs480 {

class Messages;

class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    explicit TFNew_Project(Messages& messages, QWidget* parent = nullptr);

    void Set_Lang();
    // Creates the project named by E_New_Proj; closes the dialog with the result OK on
    // success, shows the error and stays open otherwise.
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    Messages& m_messages;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace qs480
