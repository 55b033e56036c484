// The EtherCAT group editor: two tabs, "Slave To Master" and "Master To Slave",
// each with its table of up to 16 groups, and the buttons OK, Cancel and the
// four row commands. Created once and shown modally with exec(); every opening
// loads "EtherCAT_Slave_Group.xml" afresh, OK validates and saves it.
#pragma once

#include <QDialog>

#include "editors/UEtherCATSlave_Group.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace qs480 {

class GridTableModel;
class GridView;
class Messages;

class TFEtherCATSlave_Group : public QDialog {
    Q_OBJECT
public:
    explicit TFEtherCATSlave_Group(Messages& messages, QWidget* parent = nullptr);
    ~TFEtherCATSlave_Group() override;

    // Captions, hints, tab and column texts from the text table.
    void Set_Lang();

    EtherCATSlave_Group_Tables& tables() { return m_tables; }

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

    Group_Direction activeDirection() const;
    GridView* activeView() const;
    GridTableModel* activeModel() const;
    QPushButton* makeButton(const char* name, int place);

    Messages& m_messages;
    EtherCATSlave_Group_Tables m_tables;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TS_SlaveToMaster = nullptr;
    QWidget* TS_MasterToSlave = nullptr;
    GridTableModel* m_modelStoM = nullptr;
    GridTableModel* m_modelMtoS = nullptr;
    GridView* ACG_Group_StoM = nullptr;
    GridView* ACG_Group_MtoS = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
};

} // namespace qs480
