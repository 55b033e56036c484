// The EtherCAT process data editor: two tabs, "Slave To Master" and "Master To
// Slave", each with its table of up to 256 variables, and the buttons OK, Cancel,
// the four row commands, Move Up and Move Down. Created once and shown modally
// with exec(); every opening loads the groups and "EtherCAT_Slave.xml" afresh and
// places both tables, OK validates and saves the file.
#pragma once

#include <QDialog>

#include "editors/UEtherCATSlave.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace qs480 {

class GridTableModel;
class GridView;
class Messages;

class TFEtherCATSlave : public QDialog {
    Q_OBJECT
public:
    explicit TFEtherCATSlave(Messages& messages, QWidget* parent = nullptr);
    ~TFEtherCATSlave() override;

    // Captions, hints, tab texts, column headers and hints from the text table.
    void Set_Lang();

    EtherCATSlave_Tables& tables() { return m_tables; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_MoveClick(bool up);
    void cellEdited(EtherCAT_Direction d, int column, int row);
    void checkChanged(EtherCAT_Direction d, int column, int row);

    EtherCAT_Direction activeDirection() const;
    GridView* view(EtherCAT_Direction d) const;
    GridTableModel* model(EtherCAT_Direction d) const;
    QPushButton* makeButton(const char* name, int place);

    Messages& m_messages;
    EtherCATSlave_Tables m_tables;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TS_SlaveToMaster = nullptr;
    QWidget* TS_MasterToSlave = nullptr;
    GridTableModel* m_modelStoM = nullptr;
    GridTableModel* m_modelMtoS = nullptr;
    GridView* ASG_SlaveMaster = nullptr;
    GridView* ASG_MasterSlave = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
    QPushButton* Btn_MoveUp = nullptr;
    QPushButton* Btn_MoveDown = nullptr;
};

} // namespace qs480
