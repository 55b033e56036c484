// The desktop program's windows: each created once, in start-up order, and wired
// to the main window's steps and language changes.
#pragma once

#include <memory>

#include <QUrl>

namespace qs480 {

class Messages;
class TFAbout;
class TFBoot;
class TFEtherCATSlave;
class TFEtherCATSlave_Group;
class TFOPC_UA_Server_Access;
class TFParGen;
class TFSoftOptions;
class TFZaroravevoeFirmWare;
class Version_Check;

class Application_Windows {
public:
    // Creates every window; the main window first, since the others read the text
    // table it loads. Start_Up must have run.
    explicit Application_Windows(Messages& messages);
    ~Application_Windows();

    TFZaroravevoeFirmWare& mainWindow() { return *m_main; }
    TFSoftOptions& options() { return *m_options; }
    TFAbout& about() { return *m_about; }
    TFParGen& parGen() { return *m_parGen; }
    TFEtherCATSlave_Group& groups() { return *m_groups; }
    TFBoot& boot() { return *m_boot; }
    TFEtherCATSlave& etherCAT() { return *m_etherCAT; }
    TFOPC_UA_Server_Access& opcUa() { return *m_opcUa; }

    // "Update Device UDP": builds and writes the bank files, then opens the update window.
    void Update_Device();

    // The maker's version service (tests point it at a local server).
    void setVersionUrl(const QUrl& url);

private:
    Messages& m_messages;
    std::unique_ptr<TFZaroravevoeFirmWare> m_main;
    TFAbout* m_about = nullptr;
    TFSoftOptions* m_options = nullptr;
    TFParGen* m_parGen = nullptr;
    TFEtherCATSlave_Group* m_groups = nullptr;
    TFBoot* m_boot = nullptr;
    TFEtherCATSlave* m_etherCAT = nullptr;
    TFOPC_UA_Server_Access* m_opcUa = nullptr;
    Version_Check* m_versionCheck = nullptr;
    QUrl m_versionUrl;
};

} // namespace qs480
