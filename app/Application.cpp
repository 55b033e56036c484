#include "app/Application.h"

#include "editors/ui/UEtherCATSlave.h"
#include "editors/ui/UEtherCATSlave_Group.h"
#include "editors/ui/UOPC_UA_Server_Access.h"
#include "esi/ui/Build_ESI_File.h"
#include "image/USaveBincc.h"
#include "params/ui/UParGen.h"
#include "shell/Maker.h"
#include "shell/UComon.h"
#include "shell/Version_Check.h"
#include "shell/ui/UAbout.h"
#include "shell/ui/USoftOptions.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "update/ui/UBoot.h"

namespace qs480 {

Application_Windows::Application_Windows(Messages& messages)
    : m_messages(messages)
    , m_main(std::make_unique<TFZaroravevoeFirmWare>(messages))
    , m_versionUrl(makerAddress(QStringLiteral("/home/download/GetversionSW.asp?nomesw=") + SW_Code))
{
    TFZaroravevoeFirmWare* main = m_main.get();
    // Every other window is a child of the main window and lives as long as it.
    m_about = new TFAbout(main);
    m_options = new TFSoftOptions(messages, [main] { main->Change_Language(); }, main);
    m_parGen = new TFParGen(messages, main);
    m_etherCAT = new TFEtherCATSlave(messages, main);
    // The update window runs the updater through the main window, which pauses the
    // update-notice timer while it waits.
    m_boot = new TFBoot(messages, [main](const QString& program) { main->Start_Program(program, QString(), false); }, main);
    m_opcUa = new TFOPC_UA_Server_Access(messages, main);
    m_groups = new TFEtherCATSlave_Group(messages, main);
    m_versionCheck = new Version_Check(main);

    main->setStepAction(QStringLiteral("Btn_Info"), [this] { m_about->exec(); });
    main->setOptionsDialog([this] { return m_options->exec() == QDialog::Accepted; });
    main->setStepAction(QStringLiteral("Btn_Prm_Gen"), [this] { m_parGen->exec(); });
    main->setStepAction(QStringLiteral("Btn_EtherCAT_Set_Group"), [this] { m_groups->exec(); });
    main->setStepAction(QStringLiteral("Btn_EtherCAT_Set_Access"), [this] { m_etherCAT->exec(); });
    main->setStepAction(QStringLiteral("Btn_OPC_UA_Server_Access"), [this] { m_opcUa->exec(); });
    main->setStepAction(QStringLiteral("Btn_CreateBin"), [this] { Update_Device(); });
    main->setStepAction(QStringLiteral("Btn_EtherCAT_ESI_File"), [this, main] { Build_ESI_File(main, m_messages); });

    main->setVersionCheck([this](TFZaroravevoeFirmWare::Version_Answer answer) {
        // One answer per tick: the main window's timer asks at most every two hours.
        QObject::disconnect(m_versionCheck, &Version_Check::finished, nullptr, nullptr);
        QObject::connect(m_versionCheck, &Version_Check::finished, m_versionCheck,
                         [answer](bool newer) { answer(newer); });
        if (!comon().enable_internet) {
            answer(false);
            return;
        }
        m_versionCheck->start(m_versionUrl);
    });

    // Change_Language refreshes the main window and its dialogs, then these in order.
    main->addLanguageListener([this] { m_options->Set_Lang(); });
    main->addLanguageListener([this] { m_boot->Set_Lang(); });
    main->addLanguageListener([this] { m_parGen->Set_Lang(); });
    main->addLanguageListener([this] { m_etherCAT->Set_Lang(); });
    main->addLanguageListener([this] { m_opcUa->Set_Lang(); });
    main->addLanguageListener([this] { m_groups->Set_Lang(); });
}

Application_Windows::~Application_Windows() = default;

void Application_Windows::Update_Device()
{
    // A failed build or write is reported and the update window does not open.
    if (!Create_Bank_Files(comon(), m_messages))
        return;
    m_boot->Form_Type = 1;
    m_boot->exec();
}

void Application_Windows::setVersionUrl(const QUrl& url)
{
    m_versionUrl = url;
    m_options->setVersionUrl(url);
}

} // namespace qs480
