/*
 * Checks the parameter file text the generator produces: its exact head, the order and values of
 * the 20 children of each operation for every choice and read-back setting, and writing it beside
 * the updater. The generated text is parsed with pugixml so each field is read by name, not by
 * position in the string.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "shell/AtomicFile.h"
#include "support/Printers.h"
#include "support/Workspace.h"
#include "update/Update_Parameters.h"

namespace qs480 {
namespace {

// The paths need not exist: the generator only writes them as text, and these tests never create
// them.
Update_Request request(Update_Choice choice, bool readBack)
{
    Update_Request r;
    r.octets = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("2"), QStringLiteral("010")};
    r.choice = choice;
    r.readBack = readBack;
    r.masterDir = QStringLiteral("/opt/qs/MASTER");
    r.projectDir = QStringLiteral("/opt/qs/PROJECTS/Line 1");
    return r;
}

TEST(UpdateParameters, HeadOfTheFile)
{
    const QByteArray xml = Compile_XML_Parameter_New_Boot(request(Update_Choice::Firmware, true));
    // The head is exact up to the protection code, which is not fixed text here and is checked by
    // pattern below.
    EXPECT_TRUE(xml.startsWith("<Ethernet_Update><Version>1000</Version><Title>VexlinCo - QS480 Ethernet Update</Title>"
                               "<IP_Address_Dev>192.168.2.010</IP_Address_Dev><Application_Port>10000</Application_Port>"
                               "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
                               "<Address_Protection>0x07800</Address_Protection><Protections><Protection>0x"))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith("</Operations></Ethernet_Update>"));
    // The file starts straight with the root element, with no XML declaration.
    EXPECT_FALSE(xml.contains("<?xml"));
    // The protection code is "0x" and three hexadecimal digits.
    EXPECT_TRUE(QString::fromLatin1(Protection_Code.toLatin1()).contains(QRegularExpression(QStringLiteral("^0x[0-9A-Fa-f]{3}$"))));
}

TEST(UpdateParameters, OperationsByChoiceAndReadBack)
{
    struct Op { const char* file; const char* start; const char* bank; const char* css; const char* goToApp; };
    // `goToApp` expectations come from each case's own list, because the firmware is last only
    // when it is the sole operation.
    const Op firmware{"/opt/qs/MASTER/SimQ480.sim", "0x8000", "1", "1", nullptr};
    const Op bank1{"/opt/qs/PROJECTS/Line 1/bin/bank1.bin", "0x07000", "2", "0", "0"};
    const Op bank2{"/opt/qs/PROJECTS/Line 1/bin/bank2.bin", "0x90000", "2", "0", "0"};
    const Op bank3{"/opt/qs/PROJECTS/Line 1/bin/bank3.bin", "0xB0000", "2", "0", "1"};
    const struct { Update_Choice choice; std::vector<Op> ops; std::vector<const char*> goToApp; } cases[] = {
        {Update_Choice::Firmware, {firmware}, {"1"}},
        {Update_Choice::Firmware_And_Configuration, {firmware, bank1, bank2, bank3}, {"0", "0", "0", "1"}},
        {Update_Choice::Configuration, {bank1, bank2, bank3}, {"0", "0", "1"}},
    };
    // Children must appear in exactly this order, compared name by name.
    const char* children[] = {"Ope_Protection_Enabled", "Ope_GoToBoot_Before", "Ope_GoToApp_Before", "Ope_IP_Address",
                              "Ope_Port", "Ope_Port_Sec", "Ope_Erase_Memory", "Ope_FileName", "Ope_Start_Address",
                              "Ope_Memory_Type", "Ope_Bank_Type", "Ope_Read_Back", "Ope_Write_CSS", "Ope_Address_CSS",
                              "Ope_Command_CSS", "Ope_Write_Internal_Data", "Ope_WID_Address", "Ope_WID_Command",
                              "Ope_WID_Data", "Ope_GoToApp_After"};
    for (const auto& c : cases) {
        for (bool readBack : {true, false}) {
            const QByteArray xml = Compile_XML_Parameter_New_Boot(request(c.choice, readBack));
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<std::size_t>(xml.size())));
            std::size_t i = 0;
            // The `ASSERT` catches extra operations; the count check after the loop catches
            // missing ones.
            for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
                ASSERT_LT(i, c.ops.size());
                const Op& want = c.ops[i];
                std::size_t k = 0;
                for (pugi::xml_node child : op.children())
                    EXPECT_STREQ(child.name(), children[k++]);
                // Every operation has exactly 20 children, whatever the choice.
                EXPECT_EQ(k, 20u);
                EXPECT_STREQ(op.child_value("Ope_FileName"), want.file);
                EXPECT_STREQ(op.child_value("Ope_Start_Address"), want.start);
                EXPECT_STREQ(op.child_value("Ope_Bank_Type"), want.bank);
                EXPECT_STREQ(op.child_value("Ope_Write_CSS"), want.css);
                EXPECT_STREQ(op.child_value("Ope_Read_Back"), readBack ? "1" : "0");
                EXPECT_STREQ(op.child_value("Ope_GoToApp_After"), c.goToApp[i]);
                EXPECT_FALSE(op.child("Ope_Protection_Enabled").first_child());  // empty, no text
                // The internal-data bytes are written the same way in every operation.
                EXPECT_STREQ(op.child_value("Ope_WID_Data"), "0x00, 0x00, 0x00, 0x01");
                ++i;
            }
            EXPECT_EQ(i, c.ops.size());
        }
    }
}

TEST(UpdateParameters, WrittenBesideTheUpdaterAndAFailureIsReported)
{
    QTemporaryDir dir;
    // The file lands in the given folder as `Ethernet_Update.xml`, holding byte for byte what the
    // generator produces.
    Write_Update_Parameter_File(dir.path(), request(Update_Choice::Firmware, true));
    EXPECT_EQ(testing::readFile(dir.filePath(QStringLiteral("Ethernet_Update.xml"))),
              Compile_XML_Parameter_New_Boot(request(Update_Choice::Firmware, true)));
    // A folder that does not exist is not created: the write throws `FileError`.
    EXPECT_THROW(Write_Update_Parameter_File(dir.filePath(QStringLiteral("missing")), request(Update_Choice::Firmware, true)),
                 FileError);
}

} // namespace
} // namespace qs480
