// The open-configuration dialog: lists the project folders and hands the chosen
// name back to the main window in Name_Conf.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace qs480 {

class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(QWidget* parent = nullptr);

    void Set_Lang();
    // Fills SL with the project folders, in the order the file system lists them.
    void Load_Existing_Configuration();
    int Search_Open_Conf(const QString& name) const;

    // The chosen project's name; empty at first and after a showing with no project
    // to list, otherwise kept from one showing to the next.
    const QString& Name_Conf() const { return m_Name_Conf; }
    const QStringList& SL() const { return m_SL; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void ListBox1Click();

    QStringList m_SL;
    QString m_Name_Conf;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace qs480
