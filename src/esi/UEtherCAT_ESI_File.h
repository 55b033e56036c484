// The EtherCAT Slave Information (ESI) file of the gateway: the device description
// an EtherCAT master's engineering tool imports. It is built from the project's
// communication parameters (slave name, revision number, node address) and its two
// EtherCAT process data lists, and written as a fixed text template with the
// computed values put in.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>

namespace qs480 {

// One process data entry of the file.
struct TEtherCAT_Rule {
    QString DataType;     // ESI data type name ("BIT", "INT", "STRING(10)"...)
    std::int64_t Length;  // bit length of the entry
    QString Name;         // the variable's name
};

struct ESI_Data {
    QString Slave_Name = QStringLiteral("EtherCAT Slave");
    std::uint32_t Revision_Number = 0;
    std::uint16_t Node_Address = 1;
    std::vector<TEtherCAT_Rule> Inputs;   // "Slave To Master": transmitted PDOs
    std::vector<TEtherCAT_Rule> Outputs;  // "Master To Slave": received PDOs
    // Bytes the input entries take, each Bool run rounded up to whole bytes; it
    // places the output sync manager after the three input buffers.
    std::int64_t Inputs_Byte_Total = 0;
};

// A process data list file that is well-formed but lacks one of its sections.
class ESI_Source_Error : public std::runtime_error {
public:
    ESI_Source_Error(const QString& path, const char* missingElement);
    QString message() const { return QString::fromStdString(what()); }
};

// Reads the values the file needs. A missing parameter file or process data file,
// or a missing or unreadable parameter, gives the defaults. Throws XmlError for a
// file that is not well-formed and ESI_Source_Error for a process data file without
// its EtherCAT_Slave_Variables element or one of the two direction elements in it.
ESI_Data Load_ESI_Data(const QString& parGenFile, const QString& etherCATSlaveFile);

// The whole file: 8-bit text, UTF-8 for characters outside ASCII, every line ended
// by CR LF.
QByteArray ESI_Text(const ESI_Data& data);

// Writes ESI_Text(data) to `path`, replacing it atomically; throws FileError.
void Write_ESI_Text(const ESI_Data& data, const QString& path);

// 0x1000 plus room for the three buffers of the input sync manager, rounded up to a
// multiple of 4.
std::int64_t Output_Start_Address(std::int64_t inputsByteTotal);

} // namespace qs480
