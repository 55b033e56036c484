// The options dialog: language, connection options and table conveniences.
#pragma once

#include <array>
#include <functional>

#include <QDialog>
#include <QStringList>
#include <QUrl>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qs480 {

class Messages;
class Version_Check;

class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    // `changeLanguage` gives every window its captions from the reloaded text table.
    TFSoftOptions(Messages& messages, std::function<void()> changeLanguage, QWidget* parent = nullptr);

    void Set_Lang();
    // The address of the maker's version service (tests point it at a local server).
    void setVersionUrl(const QUrl& url) { m_versionUrl = url; }

    // The languages listed and the page shown, for tests and the window itself.
    const QStringList& SL_Languages() const { return m_languages; }
    int Show_Page() const { return m_page; }
    const QString& Language_In_Use() const { return m_languageInUse; }

    void Btn_NextClick(bool next);
    void LangClick(int slot);  // slot 1 to 6
    void Btn_Check_UpdateClick();
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Update_CheckBox();
    void Show_Selected_Language();

    Messages& m_messages;
    std::function<void()> m_changeLanguage;
    Version_Check* m_versionCheck;
    QUrl m_versionUrl;

    QStringList m_languages;
    int m_page = 1;
    QString m_languageInUse;

    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    std::array<QLabel*, 6> I_L{};
    std::array<QLabel*, 6> L_L{};
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace qs480
