/*
 * Checks the EtherCAT and OPC UA type lookups: the default length and whether it is locked, the
 * image code, the fixed size, the bytes of room, and the ESI data type with its bit length. Every
 * expectation streams the type name, so a failure names its case row.
 */
#include <gtest/gtest.h>

#include "editors/Var_Types.h"
#include "support/Printers.h"

namespace qs480 {
namespace {

TEST(EtherCATTypes, LengthDefaultsAndLocks)
{
    // Fixed-width types lock their length, while Array and String both start at 10 and stay
    // editable.
    const struct { const char* name; const char* length; bool editable; } cases[] = {
        {"Bool", "1", false}, {"Int8", "1", false}, {"Int16", "2", false}, {"Int32", "4", false},
        {"UInt8", "1", false}, {"UInt16", "2", false}, {"UInt32", "4", false}, {"Float32", "4", false},
        {"Array", "10", true}, {"String", "10", true},
    };
    for (const auto& c : cases) {
        const auto d = EtherCAT_Length_Default(QString::fromLatin1(c.name));
        // This is an ASSERT rather than an EXPECT because the next lines dereference d, so a
        // missing entry must end the test first.
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(d->length, QLatin1String(c.length)) << c.name;
        EXPECT_EQ(d->editable, c.editable) << c.name;
    }
    // The lookup matches case exactly, so lowercase "bool" gets no default.
    EXPECT_FALSE(EtherCAT_Length_Default(u"bool"));
    EXPECT_EQ(EtherCAT_Type_Names().size(), 10);
    EXPECT_EQ(EtherCAT_Type_Names().last(), QStringLiteral("String"));
}

TEST(EtherCATTypes, ImageCodesRoomAndEsiEntries)
{
    // Int32 given 7 keeps room 4, because fixed types ignore the length. String 10 takes room 11,
    // which gives 88 bits, and Array 0 yields [0..-1] with 0 bits. Names not in the table get code
    // 0 and room equal to the length. Even so, the ESI lookup reads " string " as STRING(4) with
    // (4 + 1) × 8 = 40 bits and falls back to BIT for "Word".
    const struct {
        const char* name; int length; int code; int fixed; int room; const char* esi; int bits;
    } cases[] = {
        {"Bool", 1, 1, 1, 1, "BIT", 1},
        {"Int8", 1, 2, 1, 1, "SINT", 8},
        {"Int16", 2, 3, 2, 2, "INT", 16},
        {"Int32", 7, 4, 4, 4, "DINT", 32},
        {"UInt8", 1, 5, 1, 1, "USINT", 8},
        {"UInt16", 2, 6, 2, 2, "UINT", 16},
        {"UInt32", 4, 7, 4, 4, "UDINT", 32},
        {"Float32", 4, 8, 4, 4, "REAL", 32},
        {"String", 10, 9, 0, 11, "STRING(10)", 88},
        {"Array", 10, 10, 0, 10, "ARRAY [0..9] OF BYTE", 80},
        {"Array", 0, 10, 0, 0, "ARRAY [0..-1] OF BYTE", 0},
        {"bool", 3, 0, 0, 3, "BIT", 1},       // outside the table, but BIT to the ESI lookup
        {" string ", 4, 0, 0, 4, "STRING(4)", 40},
        {"Word", 2, 0, 0, 2, "BIT", 1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(EtherCAT_Image_Code(c.name), c.code) << c.name;
        EXPECT_EQ(EtherCAT_Fixed_Size(c.name), c.fixed) << c.name;
        EXPECT_EQ(EtherCAT_Room_Bytes(name, c.length), c.room) << c.name;
        const ESI_Entry_Type esi = ESI_Data_Type(name, c.length);
        EXPECT_EQ(esi.dataType, QLatin1String(c.esi)) << c.name;
        EXPECT_EQ(esi.bitLength, c.bits) << c.name;
    }
}

TEST(OPCUATypes, CodesAndLengths)
{
    const struct { const char* name; int code; const char* length; bool editable; } cases[] = {
        {"Boolean", 0, "1", false}, {"Signed Byte", 1, "1", false}, {"Byte", 2, "1", false},
        {"Int16", 3, "2", false}, {"UInt16", 4, "2", false}, {"Int32", 5, "4", false},
        {"UInt32", 6, "4", false}, {"Int64", 7, "8", false}, {"UInt64", 8, "8", false},
        {"Float", 9, "4", false}, {"Double", 10, "8", false}, {"String", 11, "10", true},
        {"ByteString", 14, "10", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OPC_UA_Image_Code(c.name), c.code) << c.name;
        const auto d = OPC_UA_Length_Default(QString::fromLatin1(c.name));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->length, QLatin1String(c.length));
        EXPECT_EQ(d->editable, c.editable);
    }
    // The unknown name "Bool" still gets code 0, the same as Boolean, while the length lookup
    // returns nothing for it.
    EXPECT_EQ(OPC_UA_Image_Code("Bool"), 0);
    EXPECT_FALSE(OPC_UA_Length_Default(u"Bool"));
    EXPECT_EQ(OPC_UA_Type_Names().size(), 13);
}

} // namespace
} // namespace qs480
