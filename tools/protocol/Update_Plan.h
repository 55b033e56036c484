// The updater's parameter file "Ethernet_Update.xml", as the configurator writes it
// beside the updater: read into the plan of one device update and checked before
// anything is sent. docs/update-protocol.md tells how each element is used.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "protocol/Frame.h"

namespace qs480::tools {

// One write into the gateway: an `Operation` element.
struct Update_Operation {
    int number = 0;  // 1, 2, ... in file order
    // Ope_Protection_Enabled: read, without use (the boot loader always asks for the code).
    bool protectionEnabled = false;
    bool goToBootBefore = false;
    bool goToAppBefore = false;
    QString ipText;  // Ope_IP_Address, or IP_Address_Dev when that is empty
    std::uint32_t ip = 0;
    std::uint16_t port = 0;     // Ope_Port, or Boot_Port when empty
    std::uint16_t portSec = 0;  // Ope_Port_Sec, or Boot_Port_Sec when empty
    bool eraseMemory = false;
    QString fileName;
    std::uint32_t startAddress = 0;
    std::uint8_t memoryType = 0;
    std::uint8_t bankType = 0;
    bool readBack = false;
    bool writeCss = false;
    std::uint32_t cssAddress = 0;
    std::uint8_t cssCommand = 0;
    bool writeInternalData = false;
    std::uint32_t widAddress = 0;
    std::uint8_t widCommand = 0;
    Bytes widData;
    bool goToAppAfter = false;
};

struct Update_Plan {
    QString title;
    QString ipText;
    std::uint32_t ip = 0;
    std::uint16_t applicationPort = 0;
    std::uint16_t bootPort = 0;
    std::uint16_t bootPortSec = 0;
    std::uint32_t protectionAddress = 0;
    std::vector<std::uint32_t> protections;  // tried in order until the boot loader accepts one
    std::vector<Update_Operation> operations;
};

// The largest file an operation may name; every memory of the gateway is smaller.
inline constexpr qint64 Max_Operation_File_Size = 64 * 1024 * 1024;

struct Plan_Reading {
    std::optional<Update_Plan> plan;  // set when `problems` is empty
    QStringList problems;             // one sentence each, every problem found
};

// Reads and checks the parameter file at `path`: the format version "1000", the
// address and ports, the protection, and for every operation its numbers and its file
// (present, readable, not empty).
Plan_Reading readUpdatePlan(const QString& path);

// "Ethernet_Update.xml" in `programDir`, where the configurator writes it.
QString defaultPlanPath(const QString& programDir);

} // namespace qs480::tools
