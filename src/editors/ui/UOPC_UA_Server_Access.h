// The OPC UA server variables editor: the table of up to 250 variables and the
// buttons OK, Cancel and the four row commands. Created once and shown modally
// with exec(); every opening loads "OPC_UA_Server.xml" afresh, OK validates and
// saves it. Enter and header double-clicks keep the table's plain behaviour.
#pragma once

#include <QDialog>

#include "editors/UOPC_UA_Server_Access.h"

class QLabel;
class QPushButton;

namespace qs480 {

class GridTableModel;
class GridView;
class Messages;

class TFOPC_UA_Server_Access : public QDialog {
    Q_OBJECT
public:
    explicit TFOPC_UA_Server_Access(Messages& messages, QWidget* parent = nullptr);
    ~TFOPC_UA_Server_Access() override;

    // Captions, hints and column headers from the text table.
    void Set_Lang();

    OPC_UA_Server_Table& table() { return m_table; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Init_Table();
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void ASGComboChange(int column, int row);

    QPushButton* makeButton(const char* name, int place);

    Messages& m_messages;
    OPC_UA_Server_Table m_table;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    GridTableModel* m_model = nullptr;
    GridView* ASG = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
};

} // namespace qs480
