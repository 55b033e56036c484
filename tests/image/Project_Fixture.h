// A temporary project folder for the image compiler's tests, the project files
// written as the editors write them, and a byte comparison that names the first
// differing offset.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "image/USaveBincc.h"

namespace qs480::testing {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Escapes the characters that would end an attribute value or start markup, one input character at
// a time, so an ampersand already in the input is never escaped twice; for example a<b&"c" becomes
// a&lt;b&amp;&quot;c&quot;.
inline std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// <row a="..." b="..."/>
inline std::string Row(const Attributes& attributes)
{
    std::string s = "<row";
    for (const auto& [name, value] : attributes)
        s += " " + name + "=\"" + escaped(value) + "\"";
    return s + "/>";
}

// Concatenates the rows with no separator, so an empty list gives an empty string and the element
// built around it is left empty, such as <EtherCAT_Master_To_Slave></EtherCAT_Master_To_Slave>.
inline std::string Rows(const std::vector<Attributes>& rows)
{
    std::string s;
    for (const Attributes& r : rows)
        s += Row(r);
    return s;
}

// Wraps the content in the root element and appends the trailing comment that every document built
// here carries after its root; for root "Par_Gen" and empty content the result is
// <Par_Gen></Par_Gen> followed by that comment.
inline QByteArray Document(const std::string& root, const std::string& content)
{
    return QByteArray::fromStdString("<" + root + ">" + content + "</" + root + "><!--SW_VERSION = 1.001-->");
}

// "ParGen.xml" with the given elements, in order.
inline QByteArray ParGen_Xml(const std::vector<std::pair<std::string, std::string>>& elements)
{
    std::string content;
    for (const auto& [name, value] : elements)
        content += "<" + name + ">" + escaped(value) + "</" + name + ">";
    return Document("Par_Gen", content);
}

// Both variable lists sit inside one EtherCAT_Slave_Variables element, slave-to-master first; when
// masterToSlave is left out, its element is still written, only empty.
inline QByteArray EtherCAT_Slave_Xml(const std::vector<Attributes>& slaveToMaster,
                                     const std::vector<Attributes>& masterToSlave = {})
{
    return Document("EtherCAT_Slave", "<EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + Rows(slaveToMaster) +
                                          "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" +
                                          Rows(masterToSlave) + "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables>");
}

// Groups as (name, number of variables).
using GroupList = std::vector<std::pair<std::string, std::string>>;
// Each group becomes one row with an empty Mnemonic, in the order given; for {{"In", "2"}} the
// Slave_to_Master part is <row Group_Name="In" Num_Variables="2" Mnemonic=""/>.
inline QByteArray Group_Xml(const GroupList& in, const GroupList& out = {})
{
    const auto rows = [](const GroupList& groups) {
        std::string s;
        for (const auto& [name, num] : groups)
            s += Row({{"Group_Name", name}, {"Num_Variables", num}, {"Mnemonic", ""}});
        return s;
    };
    return Document("PROFINET_Master_to_Modbus_TCP_Master",
                    "<Slave_to_Master>" + rows(in) + "</Slave_to_Master><Master_to_Slave>" + rows(out) +
                        "</Master_to_Slave>");
}

// Rows are written exactly as given, so a test chooses every attribute an OPC UA row carries.
inline QByteArray OPC_UA_Xml(const std::vector<Attributes>& rows)
{
    return Document("OPC_UA_Server", "<OPC_UA_Server_Variables>" + Rows(rows) + "</OPC_UA_Server_Variables>");
}

// An enabled EtherCAT row with every attribute the editor writes.
inline Attributes Variable(const std::string& type, const std::string& length, const std::string& name,
                           const std::string& init = "", const std::string& enable = "Y")
{
    return {{"Enable", enable}, {"Type", type},       {"Length", length}, {"Name", name},     {"InitValue", init},
            {"Position", "0"},  {"BitStart", "0"},    {"Group", ""},      {"Mnemonic", ""}};
}

// Each instance owns its own temporary folder, which is removed with it, so two Projects never see
// each other's files.
class Project {
public:
    // Starts with only an empty bin subfolder; any project file a test does not write stays
    // absent.
    Project() { QDir(m_dir.path()).mkdir(QStringLiteral("bin")); }
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    Project_Files files() const { return Project_Files::In_Folder(dir()); }

    // ASSERT_TRUE here returns from write only, not from the calling test: a file that cannot be
    // opened marks the test failed, and the test then goes on without that file.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write(bytes);
    }
    void parGen(const QByteArray& xml) const { write(QStringLiteral("ParGen.xml"), xml); }
    void slave(const QByteArray& xml) const { write(QStringLiteral("EtherCAT_Slave.xml"), xml); }
    void groups(const QByteArray& xml) const { write(QStringLiteral("EtherCAT_Slave_Group.xml"), xml); }
    void opcUa(const QByteArray& xml) const { write(QStringLiteral("OPC_UA_Server.xml"), xml); }

    // Passes whatever project files exist at the moment of the call, so a build sees only what was
    // written before it.
    Bank_Images build(const QString& decimalPoint = QStringLiteral(".")) const
    {
        return Build_Bank_Images(files(), decimalPoint);
    }

private:
    QTemporaryDir m_dir;
};

// Each value goes through a char cast and becomes one byte, so Bytes({0x00, 0xC0}) gives the two
// bytes 00 C0.
inline QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// Little-endian, lowest byte first: Le32(0x01020304) gives the bytes 04 03 02 01.
inline QByteArray Le32(std::uint32_t v)
{
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// Reads four bytes at `at` as a little-endian value, the inverse of Le32; the uint8_t cast keeps a
// byte such as 0xC0 from sign-extending before the shift. The offset must leave four bytes in the
// array.
inline std::uint32_t U32At(const QByteArray& image, qsizetype at)
{
    const auto b = [&](qsizetype i) { return std::uint32_t(static_cast<std::uint8_t>(image.at(at + i))); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// Upper-case hex with a space between bytes, such as "00 00 C0 3F", so two results compare and
// print byte by byte.
inline std::string HexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Equal images, or the sizes and the first differing offset with the bytes around it.
inline ::testing::AssertionResult SameBytes(const QByteArray& got, const QByteArray& want)
{
    // Scans only the common length; when one array is a prefix of the other, `at` stops at the
    // shorter size and the report points just past its end.
    const qsizetype n = std::min(got.size(), want.size());
    qsizetype at = 0;
    while (at < n && got[at] == want[at])
        ++at;
    if (at == n && got.size() == want.size())
        return ::testing::AssertionSuccess();
    // The excerpt starts up to four bytes before the difference and takes twelve bytes: a
    // difference at offset 10 shows offsets 6 to 17 of each array, one at offset 2 shows offsets 0
    // to 11. Near the end mid() returns fewer bytes.
    const qsizetype from = std::max<qsizetype>(0, at - 4);
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at offset " << at << ": got "
                                         << HexOf(got.mid(from, 12)) << ", want " << HexOf(want.mid(from, 12))
                                         << " (from offset " << from << ")";
}

} // namespace qs480::testing
