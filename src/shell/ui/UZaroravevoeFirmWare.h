// The main window: product identity, the active configuration and the numbered
// configuration steps. It is the only non-modal window; its one click handler runs
// the steps, and every step other than New and Open needs an open project.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QWidget>

#include "shell/Start_Program.h"

class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QUrl;

namespace qs480 {

class Messages;
class TFNew_Project;
class TFOpenConf;

class TFZaroravevoeFirmWare : public QWidget {
    Q_OBJECT
public:
    // Shows a dialog modally and returns its result (QDialog::Accepted or Rejected).
    using Modal_Runner = std::function<int(QDialog&)>;
    // Opens a web address with the desktop's handler.
    using Url_Opener = std::function<void(const QUrl&)>;

    explicit TFZaroravevoeFirmWare(Messages& messages, QWidget* parent = nullptr);
    ~TFZaroravevoeFirmWare() override;

    // What a button does, attached by the program: Btn_Info and the steps Btn_Prm_Gen,
    // Btn_EtherCAT_Set_Group, Btn_EtherCAT_Set_Access, Btn_OPC_UA_Server_Access,
    // Btn_EtherCAT_ESI_File and Btn_CreateBin (these only run with a project open).
    // Returns false for any other name.
    bool setStepAction(const QString& buttonObjectName, std::function<void()> action);
    // Btn_Opz: shows the options dialog modally, true when it closed with OK; the
    // settings are then saved and the update-notice timer follows the options.
    void setOptionsDialog(std::function<bool()> showOptions);
    // Asks whether the maker offers a newer configurator (for the update-notice
    // timer); the check calls `answer` once, at once or later, with true when so.
    using Version_Answer = std::function<void(bool newer)>;
    void setVersionCheck(std::function<void(Version_Answer answer)> check);
    // A window whose Set_Lang runs on every language change, after the main window's
    // and the project dialogs', in the order of registration.
    void addLanguageListener(std::function<void()> setLang);

    void setModalRunner(Modal_Runner runner);
    void setUrlOpener(Url_Opener opener);
    // Time-out of Start_Program (150000 ms unless changed).
    void setStartProgramTimeout(int ms);

    void Set_Lang();
    void Change_Language();
    void Btn_Click(QAbstractButton* button);
    void Create_New_Project();
    void Open_Project();
    void Timer_UpdateTimer();
    // The version check's answer: shows or hides LL_Update and restarts the timer
    // with the two-hour interval.
    void Show_Version_Answer(bool newer);
    void LL_UpdateLinkClick(const QString& link);
    void L_VexlinClick();
    // Runs a program and waits for its end (at most the time-out) without taking
    // input; see Start_Program.
    Program_End Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo);

    TFNew_Project& FNew_Project() { return *m_newProject; }
    TFOpenConf& FOpenConf() { return *m_openConf; }
    QTimer& Timer_Update() { return *m_timerUpdate; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void Show_Active_Configuration();
    void Apply_Update_Timer();
    QLabel* makeLabel(const char* name, int left, int top, bool grey, bool bold);

    Messages& m_messages;
    TFNew_Project* m_newProject = nullptr;
    TFOpenConf* m_openConf = nullptr;
    QTimer* m_timerUpdate = nullptr;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Begin = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* LL_Update = nullptr;
    QLabel* L_Vexlin = nullptr;
    std::vector<QLabel*> L_Step;  // L_Step_1 to L_Step_8
    std::vector<QPushButton*> m_buttons;

    std::map<QString, std::function<void()>> m_actions;
    std::function<bool()> m_showOptions;
    std::function<void(Version_Answer)> m_versionCheck;
    std::vector<std::function<void()>> m_languageListeners;
    Modal_Runner m_runModal;
    Url_Opener m_openUrl;
    int m_startProgramTimeout = Start_Program_Timeout_Ms;
};

} // namespace qs480
