// The pictures of the configurator's buttons: one consistent set, drawn as vector
// shapes at whatever size and pixel density a button asks for, so that none can be
// missing from a folder or blurred by scaling.
#pragma once

#include <QIcon>

namespace qs480 {

enum class Picture {
    New_Configuration,
    Open_Configuration,
    Communication,
    EtherCAT_Group,
    EtherCAT_Access,
    OPC_UA_Server,
    ESI_File,
    Update_Device,
    Information,
    Options,
    Close,
    OK,
    Cancel,
};

QIcon picture(Picture which);

} // namespace qs480
