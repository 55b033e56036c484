// The updater's parameter file "Ethernet_Update.xml": everything the configurator
// hands to the external updater for one device update. Building the document is a
// pure function of its inputs; writing it goes through the atomic file replace.
#pragma once

#include <array>

#include <QByteArray>
#include <QString>

namespace qs480 {

// The choices of the update window, by index.
enum class Update_Choice { Firmware_And_Configuration = 0, Firmware = 1, Configuration = 2 };

inline const QString Updater_Parameter_File_Name = QStringLiteral("Ethernet_Update.xml");
inline const QString Firmware_File_Name = QStringLiteral("SimQ480.sim");
// The gateway's protection code, checked by its boot loader at Address_Protection.
inline const QString Protection_Code = QStringLiteral("0x5A3");

struct Update_Request {
    std::array<QString, 4> octets;  // the four octet texts, as typed
    Update_Choice choice = Update_Choice::Firmware_And_Configuration;
    bool readBack = true;
    QString masterDir;   // folder of the firmware file
    QString projectDir;  // folder of the project, whose "bin" holds the banks
};

// The device start address of each file the updater writes.
inline const QString Firmware_Start_Address = QStringLiteral("0x8000");
inline const QString Bank1_Start_Address = QStringLiteral("0x07000");
inline const QString Bank2_Start_Address = QStringLiteral("0x90000");
inline const QString Bank3_Start_Address = QStringLiteral("0xB0000");

// The document's bytes: root Ethernet_Update, no declaration, no layout whitespace.
QByteArray Compile_XML_Parameter_New_Boot(const Update_Request& request);

// Path of the updater program and of its parameter file in `programDir`.
QString Updater_Program_Path(const QString& programDir);
QString Updater_Parameter_Path(const QString& programDir);

// Writes the parameter file beside the updater; throws FileError.
void Write_Update_Parameter_File(const QString& programDir, const Update_Request& request);

} // namespace qs480
