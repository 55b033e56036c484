/*
 * Builds the XML parameter document that the external updater reads, and writes it beside the
 * updater. The root carries fixed device settings and the device address.
 * Compile_XML_Parameter_New_Boot then lists one Operation per file to write, the firmware first
 * and the three configuration banks after it, as the request's choice selects. appendOperation
 * writes each Operation's elements in a fixed order, and Write_Update_Parameter_File stores the
 * resulting bytes through writeFileAtomically.
 */
#include "update/Update_Parameters.h"

#include <QDir>

#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"

namespace qs480 {
namespace {

// One file for the updater: where it lies, where it goes on the device, and its bank kind.
struct Operation {
    QString fileName;
    QString startAddress;
    QString bankType;   // "1" firmware, "2" configuration bank
    bool writeCss;      // only the firmware
};

// Only the file name, start address, bank type, read-back, CSS write and Ope_GoToApp_After vary
// between operations; every other element gets the same constant each time.
void appendOperation(pugi::xml_node operations, const Operation& op, bool readBack, bool goToAppAfter)
{
    pugi::xml_node n = operations.append_child("Operation");
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    appendTextElement(n, "Ope_Protection_Enabled", QString());
    appendTextElement(n, "Ope_GoToBoot_Before", QStringLiteral("0"));
    appendTextElement(n, "Ope_GoToApp_Before", QStringLiteral("0"));
    appendTextElement(n, "Ope_IP_Address", QString());
    appendTextElement(n, "Ope_Port", QStringLiteral("2008"));
    appendTextElement(n, "Ope_Port_Sec", QStringLiteral("2007"));
    appendTextElement(n, "Ope_Erase_Memory", QStringLiteral("0"));
    appendTextElement(n, "Ope_FileName", op.fileName);
    appendTextElement(n, "Ope_Start_Address", op.startAddress);
    appendTextElement(n, "Ope_Memory_Type", QStringLiteral("0"));
    appendTextElement(n, "Ope_Bank_Type", op.bankType);
    appendTextElement(n, "Ope_Read_Back", flag(readBack));
    appendTextElement(n, "Ope_Write_CSS", flag(op.writeCss));
    appendTextElement(n, "Ope_Address_CSS", QStringLiteral("0x07A00"));
    appendTextElement(n, "Ope_Command_CSS", QStringLiteral("0x02"));
    appendTextElement(n, "Ope_Write_Internal_Data", QStringLiteral("0"));
    appendTextElement(n, "Ope_WID_Address", QStringLiteral("0x07810"));
    appendTextElement(n, "Ope_WID_Command", QStringLiteral("0x02"));
    appendTextElement(n, "Ope_WID_Data", QStringLiteral("0x00, 0x00, 0x00, 0x01"));
    appendTextElement(n, "Ope_GoToApp_After", flag(goToAppAfter));
}

QString nativePath(const QString& dir, const QString& relative)
{
    // cleanPath collapses doubled slashes and ".." parts, and toNativeSeparators gives backslashes
    // on Windows. Example: "C:/p/" with "bin/bank1.bin" becomes "C:\p\bin\bank1.bin".
    return QDir::toNativeSeparators(QDir::cleanPath(dir + QLatin1Char('/') + relative));
}

} // namespace

QByteArray Compile_XML_Parameter_New_Boot(const Update_Request& r)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    appendTextElement(root, "Version", QStringLiteral("1000"));
    appendTextElement(root, "Title", QStringLiteral("VexlinCo - QS480 Ethernet Update"));
    // The octets are joined as typed, with no check that they form a valid address.
    appendTextElement(root, "IP_Address_Dev",
                      r.octets[0] + QLatin1Char('.') + r.octets[1] + QLatin1Char('.') + r.octets[2] + QLatin1Char('.')
                          + r.octets[3]);
    appendTextElement(root, "Application_Port", QStringLiteral("10000"));
    appendTextElement(root, "Boot_Port", QStringLiteral("2008"));
    appendTextElement(root, "Boot_Port_Sec", QStringLiteral("2007"));
    appendTextElement(root, "Address_Protection", QStringLiteral("0x07800"));
    appendTextElement(root.append_child("Protections"), "Protection", Protection_Code);
    pugi::xml_node operations = root.append_child("Operations");

    std::vector<Operation> ops;
    // Example: Firmware gives one operation, Configuration gives the three banks, and
    // Firmware_And_Configuration gives all four, firmware first.
    if (r.choice != Update_Choice::Configuration)
        ops.push_back({nativePath(r.masterDir, Firmware_File_Name), Firmware_Start_Address, QStringLiteral("1"), true});
    if (r.choice != Update_Choice::Firmware) {
        ops.push_back({nativePath(r.projectDir, QStringLiteral("bin/bank1.bin")), Bank1_Start_Address, QStringLiteral("2"), false});
        ops.push_back({nativePath(r.projectDir, QStringLiteral("bin/bank2.bin")), Bank2_Start_Address, QStringLiteral("2"), false});
        ops.push_back({nativePath(r.projectDir, QStringLiteral("bin/bank3.bin")), Bank3_Start_Address, QStringLiteral("2"), false});
    }
    for (std::size_t i = 0; i < ops.size(); ++i)
        appendOperation(operations, ops[i], r.readBack, i + 1 == ops.size());
    return xmlBytes(doc);
}

QString Updater_Program_Path(const QString& programDir)
{
#ifdef Q_OS_WIN
    // The ".exe" suffix is used on Windows only.
    return pathJoin(programDir, QStringLiteral("Ethernet_Update.exe"));
#else
    return pathJoin(programDir, QStringLiteral("Ethernet_Update"));
#endif
}

QString Updater_Parameter_Path(const QString& programDir)
{
    return pathJoin(programDir, Updater_Parameter_File_Name);
}

void Write_Update_Parameter_File(const QString& programDir, const Update_Request& request)
{
    // Errors from writing reach the caller; the update window shows them and does not start the
    // updater.
    writeFileAtomically(Updater_Parameter_Path(programDir), Compile_XML_Parameter_New_Boot(request));
}

} // namespace qs480
