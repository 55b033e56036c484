/*
 * Reads the updater's XML parameter file with pugixml into an Update_Plan and checks every value
 * before anything uses it. One Checker collects a message for each problem, and each of its
 * readers returns a neutral value (0, an empty list, nullopt) after recording one, so reading goes
 * on past a bad value and the caller gets every problem at once. readUpdatePlan reads the root's
 * address, ports and protection codes first, then each Operation through readOperation, which
 * falls back on those root values when its own are empty. The plan is returned only when no
 * problem was recorded.
 */
#include "protocol/Update_Plan.h"

#include <array>

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include "shell/IntText.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"
#include "update/Update_Parameters.h"

namespace qs480::tools {
namespace {

// Collects the problems of one file; every reader below reports through it.
class Checker {
public:
    // Messages in the order they were found; readUpdatePlan copies them into
    // Plan_Reading.problems.
    QStringList problems;

    // An empty `where` gives the bare message, as for root elements; otherwise the message reads
    // like "Operation 2: Ope_Port is missing".
    void problem(const QString& where, const QString& what)
    {
        problems << (where.isEmpty() ? what : where + QStringLiteral(": ") + what);
    }

    // An absent element yields an empty string, because pugixml's as_string returns "" for a
    // missing node; trimming lets whitespace around a value pass.
    static QString text(pugi::xml_node parent, const char* name)
    {
        return QString::fromUtf8(parent.child(name).text().as_string()).trimmed();
    }

    std::optional<std::uint32_t> ip(const QString& where, const char* name, const QString& value, QString& shown)
    {
        std::array<QString, 4> octets;
        if (value.isEmpty() || !Split_IP_Address(value, octets)) {
            problem(where, QStringLiteral("%1 \"%2\" is not an IPv4 address").arg(QLatin1String(name), value));
            return std::nullopt;
        }
        std::uint32_t address = 0;
        for (const QString& o : octets)
            address = (address << 8) | static_cast<std::uint32_t>(toInt32(o, 0));
        shown = value;
        return address;
    }

    // A value toInt32 cannot read becomes -1, so it fails the range check like 0 or 70000 does;
    // after a problem the port is 0.
    std::uint16_t port(const QString& where, const char* name, const QString& value)
    {
        const std::int32_t v = toInt32(value, -1);
        if (v < 1 || v > 65535) {
            problem(where, value.isEmpty() ? QStringLiteral("%1 is missing").arg(QLatin1String(name))
                                           : QStringLiteral("%1 \"%2\" is not a UDP port (1 to 65535)").arg(QLatin1String(name), value));
            return 0;
        }
        return static_cast<std::uint16_t>(v);
    }

    // Accepts 0 to `max`; the callers pass a `max` of at most 0xFFFFFFFF, so the cast to 32 bits
    // loses nothing.
    std::uint32_t number(const QString& where, const char* name, const QString& value, std::int64_t max, const char* what)
    {
        const std::optional<std::int64_t> v = parseInt64(value);
        if (!v || *v < 0 || *v > max) {
            problem(where, value.isEmpty() ? QStringLiteral("%1 is missing").arg(QLatin1String(name))
                                           : QStringLiteral("%1 \"%2\" is not %3").arg(QLatin1String(name), value, QLatin1String(what)));
            return 0;
        }
        return static_cast<std::uint32_t>(*v);
    }

    // Any 32-bit value is a valid device address.
    std::uint32_t address(const QString& where, const char* name, const QString& value)
    {
        return number(where, name, value, 0xFFFFFFFFLL, "a device address");
    }

    // The range of 0 to 255 makes the narrowing cast exact.
    std::uint8_t byte(const QString& where, const char* name, const QString& value)
    {
        return static_cast<std::uint8_t>(number(where, name, value, 255, "a number from 0 to 255"));
    }

    // "0x00, 0x00, 0x00, 0x01": bytes separated by commas.
    Bytes byteList(const QString& where, const char* name, const QString& value)
    {
        // Empty text is not a problem here; readOperation reports an empty list itself.
        Bytes out;
        if (value.isEmpty())
            return out;
        for (const QString& piece : value.split(QLatin1Char(','))) {
            // Each piece is trimmed, so spaces after commas are allowed; a piece toInt32 cannot
            // read, such as the empty piece after a trailing comma, becomes -1 and is rejected.
            const std::int32_t v = toInt32(piece.trimmed(), -1);
            if (v < 0 || v > 255) {
                problem(where, QStringLiteral("%1 \"%2\" is not a list of bytes separated by commas")
                                   .arg(QLatin1String(name), value));
                // The whole list is dropped at the first bad piece, so no partial data is kept.
                return {};
            }
            out.push_back(static_cast<std::uint8_t>(v));
        }
        // The list must fit one block, as the runner sends it in a single Write_Internal_Data
        // request.
        if (out.size() > Block_Size) {
            problem(where, QStringLiteral("%1 holds more than %2 bytes").arg(QLatin1String(name)).arg(Block_Size));
            return {};
        }
        return out;
    }

    // Only one size problem is reported. The fit test allows the last byte at exactly 0xFFFFFFFF:
    // start 0xFFFFF000 with 4096 bytes ends at 0x100000000 and passes, while 4097 bytes fail.
    void file(const QString& where, Update_Operation& op)
    {
        if (op.fileName.isEmpty()) {
            problem(where, QStringLiteral("Ope_FileName is missing"));
            return;
        }
        const QFileInfo info(op.fileName);
        if (!info.exists()) {
            problem(where, QStringLiteral("the file \"%1\" does not exist").arg(op.fileName));
            return;
        }
        QFile f(op.fileName);
        // A directory exists but is not a file; open is then skipped, so no system error text is
        // appended.
        if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
            problem(where, QStringLiteral("the file \"%1\" cannot be read%2")
                               .arg(op.fileName, info.isFile() ? QStringLiteral(": ") + f.errorString() : QString()));
            return;
        }
        if (info.size() == 0)
            problem(where, QStringLiteral("the file \"%1\" is empty").arg(op.fileName));
        else if (info.size() > Max_Operation_File_Size)
            problem(where, QStringLiteral("the file \"%1\" is larger than any memory of the gateway").arg(op.fileName));
        else if (op.startAddress + static_cast<std::uint64_t>(info.size()) > 0x100000000ULL)
            problem(where, QStringLiteral("the file \"%1\" does not fit below address 0xFFFFFFFF").arg(op.fileName));
    }
};

// An absent element passes an empty string to isFlagOne.
bool flag(pugi::xml_node parent, const char* name) { return isFlagOne(parent.child(name).text().as_string()); }

// `number` is 1-based in file order. `plan` must already hold the root address and boot ports,
// since empty operation values are copied from it.
Update_Operation readOperation(Checker& c, pugi::xml_node n, int number, const Update_Plan& plan)
{
    Update_Operation op;
    op.number = number;
    const QString where = QStringLiteral("Operation %1").arg(number);
    op.protectionEnabled = flag(n, "Ope_Protection_Enabled");
    op.goToBootBefore = flag(n, "Ope_GoToBoot_Before");
    op.goToAppBefore = flag(n, "Ope_GoToApp_Before");
    const QString ip = Checker::text(n, "Ope_IP_Address");
    if (ip.isEmpty()) {
        op.ipText = plan.ipText;
        op.ip = plan.ip;
    } else if (const auto a = c.ip(where, "Ope_IP_Address", ip, op.ipText)) {
        op.ip = *a;
    }
    const QString port = Checker::text(n, "Ope_Port");
    op.port = port.isEmpty() ? plan.bootPort : c.port(where, "Ope_Port", port);
    const QString portSec = Checker::text(n, "Ope_Port_Sec");
    op.portSec = portSec.isEmpty() ? plan.bootPortSec : c.port(where, "Ope_Port_Sec", portSec);
    op.eraseMemory = flag(n, "Ope_Erase_Memory");
    // The file name is taken untrimmed, as written, and checked by c.file at the end.
    op.fileName = QString::fromUtf8(n.child("Ope_FileName").text().as_string());
    op.startAddress = c.address(where, "Ope_Start_Address", Checker::text(n, "Ope_Start_Address"));
    op.memoryType = c.byte(where, "Ope_Memory_Type", Checker::text(n, "Ope_Memory_Type"));
    op.bankType = c.byte(where, "Ope_Bank_Type", Checker::text(n, "Ope_Bank_Type"));
    op.readBack = flag(n, "Ope_Read_Back");
    op.writeCss = flag(n, "Ope_Write_CSS");
    // The signature fields are read and checked only when Ope_Write_CSS is set; otherwise they
    // stay 0 and a missing value is not reported.
    if (op.writeCss) {
        op.cssAddress = c.address(where, "Ope_Address_CSS", Checker::text(n, "Ope_Address_CSS"));
        op.cssCommand = c.byte(where, "Ope_Command_CSS", Checker::text(n, "Ope_Command_CSS"));
    }
    op.writeInternalData = flag(n, "Ope_Write_Internal_Data");
    if (op.writeInternalData) {
        op.widAddress = c.address(where, "Ope_WID_Address", Checker::text(n, "Ope_WID_Address"));
        op.widCommand = c.byte(where, "Ope_WID_Command", Checker::text(n, "Ope_WID_Command"));
        op.widData = c.byteList(where, "Ope_WID_Data", Checker::text(n, "Ope_WID_Data"));
        // byteList also returns an empty list after its own problem, so a bad list reports both
        // messages.
        if (op.widData.empty())
            c.problem(where, QStringLiteral("Ope_WID_Data holds no byte to write"));
    }
    op.goToAppAfter = flag(n, "Ope_GoToApp_After");
    // Comes last because its fit check needs startAddress.
    c.file(where, op);
    return op;
}

} // namespace

QString defaultPlanPath(const QString& programDir) { return pathJoin(programDir, Updater_Parameter_File_Name); }

// A missing or unparsable file, or a wrong root, returns at once with one problem; past that point
// every check runs and all problems are collected.
Plan_Reading readUpdatePlan(const QString& path)
{
    Plan_Reading result;
    pugi::xml_document doc;
    try {
        // False means the file is absent; a file that exists but does not parse throws XmlError
        // instead.
        if (!loadXmlFile(doc, path)) {
            result.problems << QStringLiteral("The parameter file \"%1\" does not exist.").arg(path);
            return result;
        }
    } catch (const XmlError& e) {
        result.problems << QStringLiteral("The parameter file cannot be read: %1").arg(e.message());
        return result;
    }
    const pugi::xml_node root = doc.child("Ethernet_Update");
    if (!root) {
        result.problems << QStringLiteral("The parameter file \"%1\" has no root element Ethernet_Update.").arg(path);
        return result;
    }
    Checker c;
    Update_Plan plan;
    const QString version = Checker::text(root, "Version");
    // Reading continues after a wrong version, so the other problems are reported too.
    if (version != QLatin1String("1000"))
        c.problem({}, QStringLiteral("the format version \"%1\" is not 1000").arg(version));
    plan.title = Checker::text(root, "Title");
    if (const auto a = c.ip({}, "IP_Address_Dev", Checker::text(root, "IP_Address_Dev"), plan.ipText))
        plan.ip = *a;
    plan.applicationPort = c.port({}, "Application_Port", Checker::text(root, "Application_Port"));
    plan.bootPort = c.port({}, "Boot_Port", Checker::text(root, "Boot_Port"));
    plan.bootPortSec = c.port({}, "Boot_Port_Sec", Checker::text(root, "Boot_Port_Sec"));
    plan.protectionAddress = c.address({}, "Address_Protection", Checker::text(root, "Address_Protection"));
    // Protection codes keep their file order, which is the order the runner tries them.
    for (pugi::xml_node p : root.child("Protections").children("Protection"))
        plan.protections.push_back(c.number({}, "Protection", QString::fromUtf8(p.text().as_string()).trimmed(),
                                            0xFFFFFFFFLL, "a protection code"));
    if (plan.protections.empty())
        c.problem({}, QStringLiteral("Protections holds no Protection code"));
    // The root values above are already in `plan` when each operation reads its defaults from it.
    int number = 0;
    for (pugi::xml_node n : root.child("Operations").children("Operation"))
        plan.operations.push_back(readOperation(c, n, ++number, plan));
    if (plan.operations.empty())
        c.problem({}, QStringLiteral("Operations holds no Operation"));
    result.problems = c.problems;
    // With any problem the partly read plan is dropped and `plan` stays empty.
    if (result.problems.isEmpty())
        result.plan = std::move(plan);
    return result;
}

} // namespace qs480::tools
