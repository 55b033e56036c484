/*
 * Tests the EtherCAT slave variable tables for both directions: where each variable is placed
 * (byte position and start bit), which group each row shows, the Length and lock a Type sets,
 * validation, the XML file shape, and row delete, insert, move, copy and paste. setRow and setRows
 * fill one direction's grid from short "Type:Length" texts. placesOf and groupsOf read columns
 * back as string lists so a whole list compares in one expectation. Each test first creates a
 * Workspace and builds a fresh EtherCATSlave_Tables for each case, so nothing carries over between
 * cases. Calc_Position_Bit and Show_Group are called explicitly after filling, before any
 * placement or groups are compared.
 */
#include <functional>

#include <gtest/gtest.h>

#include "editors/UEtherCATSlave.h"
#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::ScriptedMessages;
using testing::ShownMessage;
using testing::Workspace;
using Dir = EtherCAT_Direction;

// One variable: "-" before the type disables it; "Type:Length" sets a Length.
void setRow(EtherCATSlave_Tables& t, Dir d, int r, QString variable, const QString& name = {},
            const QString& init = {})
{
    // Rows are numbered from 1; the caller must pass a row inside the table.
    Grid& g = t.table(d);
    // The leading '-' is stripped before splitting, so "-String:20" becomes a disabled row of Type
    // String and Length 20.
    const bool enabled = !variable.startsWith(QLatin1Char('-'));
    if (!enabled)
        variable.remove(0, 1);
    // With no ':' there is one part and the Length is left as VarSetLength set it; "Array:$10"
    // keeps "$10" as text for the code under test to read.
    const QStringList parts = variable.split(QLatin1Char(':'));
    g.cell(Col_Enable, r).checked = enabled;
    g.setText(Col_Type, r, parts[0]);
    // VarSetLength applies the Type's default Length and lock first, and an explicit Length is
    // written after it so it wins: "String:4" ends with 4, not the String default of 10.
    t.VarSetLength(d, r);
    if (parts.size() > 1)
        g.setText(Col_Length, r, parts[1]);
    g.setText(Col_Name, r, name);
    // Only the Slave to Master grid has an Init Value column; the saved Master to Slave rows carry
    // no InitValue attribute.
    if (d == Dir::StoM)
        g.setText(StoM_Columns.InitValue, r, init);
}

void setRows(EtherCATSlave_Tables& t, Dir d, const QStringList& rowTexts)
{
    // Row i+1 gets the name V(i+1), so every filled row has a non-empty Name.
    for (int i = 0; i < rowTexts.size(); ++i)
        setRow(t, d, i + 1, rowTexts[i], QStringLiteral("V%1").arg(i + 1));
}

// "position/bit" of rows 1..n.
QStringList placesOf(const EtherCATSlave_Tables& t, Dir d, int n)
{
    // columnsOf(d) supplies the Position and StartBit column numbers of the given direction.
    const Grid& g = t.table(d);
    QStringList out;
    for (int r = 1; r <= n; ++r)
        out << g.text(columnsOf(d).Position, r) + QLatin1Char('/') + g.text(columnsOf(d).StartBit, r);
    return out;
}

QStringList groupsOf(const EtherCATSlave_Tables& t, Dir d, int n)
{
    QStringList out;
    for (int r = 1; r <= n; ++r)
        out << t.table(d).text(columnsOf(d).Group, r);
    return out;
}

QStringList repeat(int n, const QString& s) { return QStringList(n, s); }

TEST(EtherCATPlacing, PositionsAndStartBitsInBothDirections)
{
    Workspace ws;
    QStringList nineBools = repeat(9, QStringLiteral("Bool"));
    QStringList nineBoolPlaces;
    // Bools pack eight to a byte: i = 8 gives "1/0", the first bit of the second byte.
    for (int i = 0; i < 9; ++i)
        nineBoolPlaces << QStringLiteral("%1/%2").arg(i / 8).arg(i % 8);
    // First case traced: two Bools fill bits 0 and 1 of byte 0; the Int16 closes the run and
    // starts at byte 1, taking 2 bytes; the next Bool opens byte 3; the String of 4 closes that
    // run at 4 and takes 4 + 1 = 5 bytes, so the UInt8 lands at 9.
    const struct {
        const char* what;
        QStringList rows;
        QStringList places;
    } cases[] = {
        {"Bools, an Int16, a Bool, a String of 4 and a UInt8", {"Bool", "Bool", "Int16", "Bool", "String:4", "UInt8"},
         {"0/0", "0/1", "1/0", "3/0", "4/0", "9/0"}},
        {"nine Bools then an Int8", nineBools + QStringList{"Int8"}, nineBoolPlaces + QStringList{"2/0"}},
        {"eight Bools then an Int8", repeat(8, QStringLiteral("Bool")) + QStringList{"Int8"},
         nineBoolPlaces.mid(0, 8) + QStringList{"1/0"}},
        {"a disabled row takes no room and keeps the Bool run open", {"Bool", "-Int32", "Bool", "Int8"},
         {"0/0", "0/0", "0/1", "1/0"}},
        {"a String of 255 takes 256 bytes", {"String:255", "UInt8", "Int32", "Float32", "UInt16"},
         {"0/0", "256/0", "257/0", "261/0", "265/0"}},
        {"no alignment; an Array takes its Length; a fixed type ignores its Length",
         {"UInt8", "Int32:9", "Array:3", "Int16", "UInt32"}, {"0/0", "1/0", "5/0", "8/0", "10/0"}},
        {"a name outside the vocabulary takes Length bytes, a Length that is no number none",
         {"bool:3", "Int8", "Text:x", "Int8", "Array:$10", "Int8"}, {"0/0", "3/0", "4/0", "4/0", "5/0", "21/0"}},
        {"a run ended by the list leaves nothing open", {"Int8", "Bool", "Bool"}, {"0/0", "1/0", "1/1"}},
    };
    for (const auto& c : cases) {
        // Every case runs once per direction, on a new table each time, so both directions are
        // held to the same placing.
        for (const Dir d : {Dir::StoM, Dir::MtoS}) {
            EtherCATSlave_Tables t;
            setRows(t, d, c.rows);
            t.Calc_Position_Bit(d);
            EXPECT_EQ(placesOf(t, d, static_cast<int>(c.rows.size())), c.places) << c.what;
            // Row 1 of the other direction must still read "/", showing Calc_Position_Bit placed
            // only the direction it was given.
            EXPECT_EQ(placesOf(t, d == Dir::StoM ? Dir::MtoS : Dir::StoM, 1), QStringList{"/"})
                << c.what << ": the other direction is not touched";
        }
    }
}

TEST(EtherCATPlacing, TheListEndsAtTheFirstRowWithoutType)
{
    Workspace ws;
    EtherCATSlave_Tables t;
    // Row 2's Type is only blanks, so the list ends at row 1; row 3 keeps its preset "77" and gets
    // no start bit because it is never visited.
    setRows(t, Dir::StoM, {"Int16", "  ", "Int8"});
    t.ASG_SlaveMaster.setText(StoM_Columns.Position, 3, QStringLiteral("77"));
    t.Calc_Position_Bit(Dir::StoM);
    EXPECT_EQ(placesOf(t, Dir::StoM, 3), (QStringList{"0/0", "/", "77/"}));
    // List_End gives the last row of the list, here 1, not the first empty row.
    EXPECT_EQ(t.List_End(Dir::StoM), 1);

    // A full list of the largest Lengths a file can hold does not overflow.
    for (int r = 1; r <= Max_Variables; ++r)
        setRow(t, Dir::MtoS, r, QStringLiteral("String:2147483647"));
    // Each String of 2147483647 takes Length + 1 = 2147483648 bytes, so row 256 sits at 255 ×
    // 2147483648, a value that needs 64-bit arithmetic.
    t.Calc_Position_Bit(Dir::MtoS);
    EXPECT_EQ(t.ASG_MasterSlave.text(MtoS_Columns.Position, 256), QString::number(255 * 2147483648LL));
}

TEST(EtherCATGroups, GroupsTakeConsecutiveEnabledRows)
{
    Workspace ws;
    EtherCATSlave_Tables t;
    // Rows 2 and 7 are disabled, so the groups must pass over them.
    setRows(t, Dir::StoM, {"Bool", "-Bool", "Int8", "Int8", "Int8", "Int8", "-Int8"});
    // Traced: A (3) takes rows 1, 3 and 4; Skip (0) takes none; B (2) takes 5 and 6; C (4) takes 8
    // to 11, beyond the filled rows. Row 12 stays blank because the groups are used up.
    t.Group_StoM = {{QStringLiteral("A"), 3}, {QStringLiteral("Skip"), 0}, {QStringLiteral("B"), 2},
                    {QStringLiteral("C"), 4}};
    // A leftover Group text far below the groups must be cleared by Show_Group, not left in place.
    t.ASG_SlaveMaster.setText(StoM_Columns.Group, 200, QStringLiteral("stale"));
    t.Show_Group(Dir::StoM);
    // Past the list the rows' Enable boxes are checked: the walk goes on there.
    EXPECT_EQ(groupsOf(t, Dir::StoM, 12),
              (QStringList{"A", "", "A", "A", "B", "B", "", "C", "C", "C", "C", ""}));
    EXPECT_EQ(t.ASG_SlaveMaster.text(StoM_Columns.Group, 200), QString());
    EXPECT_EQ(groupsOf(t, Dir::MtoS, 1), QStringList{""}) << "the other direction has its own groups";

    // Groups counting more than the 256 rows end at the last row.
    t.Group_MtoS = {{QStringLiteral("Big"), 300}, {QStringLiteral("After"), 5}};
    t.Show_Group(Dir::MtoS);
    EXPECT_EQ(t.ASG_MasterSlave.text(MtoS_Columns.Group, 256), QStringLiteral("Big"));
}

// Row 4 starts with Length "20" in each case, so a Type that keeps the Length shows 20 and one
// that sets it shows its default.
TEST(EtherCATLength, TheTypeSetsTheLengthAndItsLock)
{
    Workspace ws;
    const struct {
        const char* type;
        const char* length;
        bool locked;
    } cases[] = {
        {"Bool", "1", true}, {"Float32", "4", true}, {"Int16", "2", true},
        {"Array", "10", false}, {"String", "10", false},
        {"bool", "20", false},  // outside the vocabulary: Length and lock stay
    };
    for (const auto& c : cases) {
        EtherCATSlave_Tables t;
        Grid& g = t.ASG_MasterSlave;
        g.setText(Col_Length, 4, QStringLiteral("20"));
        g.setText(Col_Type, 4, QLatin1String(c.type));
        t.VarSetLength(Dir::MtoS, 4);
        EXPECT_EQ(g.text(Col_Length, 4), QLatin1String(c.length)) << c.type;
        // A locked Length is one that is not editable.
        EXPECT_EQ(g.isEditable(Col_Length, 4), !c.locked) << c.type;
    }
}

TEST(EtherCATValidation, FirstFailingRowInOrder)
{
    Workspace ws;
    // stom builds a filler that writes the rows and puts the Init Value on the last row given, the
    // row the error numbers refer to.
    const auto stom = [](QStringList rows, QString init = {}) {
        return [rows, init](EtherCATSlave_Tables& t) {
            setRows(t, Dir::StoM, rows);
            t.ASG_SlaveMaster.setText(StoM_Columns.InitValue, rows.size(), init);
        };
    };
    // An expected error is Text(1051), then the row number, then the text for that kind of error.
    const auto error = [](int row, int text) { return Text(1051) + QString::number(row) + Text(text); };
    const struct {
        const char* what;
        std::function<void(EtherCATSlave_Tables&)> fill;
        // std::nullopt stands for a table that passes validation.
        std::optional<QString> error;
    } cases[] = {
        {"empty lists pass", [](auto&) {}, std::nullopt},
        {"Array of Length 300 in row 3", stom({"Int8", "Int8", "Array:300"}),
         QStringLiteral("Error row 3!! [Slave to Master] Length must be beetween 1 and 255")},
        {"Array Init Value 0a1b with Length 2", stom({"Array:2"}, QStringLiteral("0a1b")), std::nullopt},
        {"Array Init Value 0A1", stom({"Array:2"}, QStringLiteral("0A1")), error(1, 1053)},
        {"Array Init Value 0A1B2C with Length 2", stom({"Array:2"}, QStringLiteral("0A1B2C")), error(1, 1054)},
        {"Array Init Value 0G", stom({"Array:2"}, QStringLiteral("0G")), error(1, 1055)},
        {"Array Length not a number", stom({"Array:ten"}), error(1, 1052)},
        {"String Init Value of five with Length 4", stom({"Bool", "String:4"}, QStringLiteral("abcde")),
         error(2, 1057)},
        {"String Init Value of five with Length 5", stom({"String:5"}, QStringLiteral("abcde")), std::nullopt},
        {"String Length 0", stom({"String:0"}), error(1, 1056)},
        {"String Length 256", stom({"String:256"}), error(1, 1056)},
        {"a disabled Array of Length 0 passes", stom({"-Array:0"}, QStringLiteral("X")), std::nullopt},
        {"other types are not checked", stom({"Int8:0", "bool:999"}, QStringLiteral("zz")), std::nullopt},
        {"rows below the end of the list are not checked",
         [](auto& t) { setRows(t, Dir::StoM, {"Int8", "", "Array:0"}); }, std::nullopt},
        {"Master to Slave Length", [](auto& t) { setRows(t, Dir::MtoS, {"Int8", "String:256"}); },
         error(2, 1058)},
        {"Master to Slave Array of 255 passes", [](auto& t) { setRows(t, Dir::MtoS, {"Array:255"}); },
         std::nullopt},
        {"Slave to Master is reported first",
         [](auto& t) {
             setRows(t, Dir::MtoS, {"Array:0"});
             setRows(t, Dir::StoM, {"Int8", "Int8", "Int8", "String:-1"});
         },
         error(4, 1056)},
    };
    for (const auto& c : cases) {
        EtherCATSlave_Tables t;
        c.fill(t);
        // Controllo_dati yields the message of the first failing row, with Slave to Master checked
        // before Master to Slave, or nothing when all rows pass.
        EXPECT_EQ(t.Controllo_dati(), c.error) << c.what;
    }
    // CheckArraySting accepts only hexadecimal digits in either case: a "0x" prefix or a trailing
    // space fails.
    EXPECT_TRUE(CheckArraySting(QStringLiteral("0123456789abcdefABCDEF")));
    EXPECT_FALSE(CheckArraySting(QStringLiteral("0x12")));
    EXPECT_FALSE(CheckArraySting(QStringLiteral("12 ")));
}

TEST(EtherCATFile, SavesBothListsInTheirShape)
{
    Workspace ws;
    EtherCATSlave_Tables t;
    // Empty tables still write both direction elements, self-closed, followed by the version
    // comment.
    EXPECT_EQ(t.File_Bytes(),
              QByteArray("<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/>"
                         "<EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables></EtherCAT_Slave>"
                         "<!--SW_VERSION = 1.001-->"));

    // The Name's surrounding spaces must be kept, its '<' escaped and its '>' written as it is.
    setRow(t, Dir::StoM, 1, QStringLiteral("Int16"), QStringLiteral(" In <1> "), QStringLiteral("258"));
    setRow(t, Dir::StoM, 2, QStringLiteral("-String:20"), QStringLiteral("Più"), QStringLiteral("ab"));
    setRow(t, Dir::StoM, 3, QStringLiteral("Bool"));
    // Row 4 is left empty, so row 5 lies below the end of the list and is not written.
    setRow(t, Dir::StoM, 5, QStringLiteral("Int8"), QStringLiteral("Hidden"));  // below the empty row 4
    t.ASG_SlaveMaster.setText(StoM_Columns.Mnemonic, 1, QStringLiteral("m&n"));
    setRow(t, Dir::MtoS, 1, QStringLiteral("Array:3"), QStringLiteral("Out"));
    // G1 counts two rows and row 2 is disabled, so G1 covers rows 1 and 3.
    t.Group_StoM = {{QStringLiteral("G1"), 2}};
    t.Show_Group(Dir::StoM);
    // Placing traced: the Int16 at 0 takes 2 bytes, the disabled String takes none, so the Bool
    // lands at 2/0.
    t.Calc_Position_Bit(Dir::StoM);
    t.Calc_Position_Bit(Dir::MtoS);
    // A disabled row is written at 0/0 whatever its cells hold.
    t.ASG_SlaveMaster.setText(StoM_Columns.Position, 2, QStringLiteral("9"));
    const QByteArray expected =
        "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
        "<row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\" In &lt;1> \" InitValue=\"258\" Position=\"0\" "
        "BitStart=\"0\" Group=\"G1\" Mnemonic=\"m&amp;n\"/>"
        "<row Enable=\"N\" Type=\"String\" Length=\"20\" Name=\"Pi\xC3\xB9\" InitValue=\"ab\" Position=\"0\" "
        "BitStart=\"0\" Group=\"\" Mnemonic=\"\"/>"
        "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"\" InitValue=\"\" Position=\"2\" BitStart=\"0\" "
        "Group=\"G1\" Mnemonic=\"\"/>"
        "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
        "<row Enable=\"Y\" Type=\"Array\" Length=\"3\" Name=\"Out\" Position=\"0\" BitStart=\"0\" Group=\"\" "
        "Mnemonic=\"\"/>"
        "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave><!--SW_VERSION = 1.001-->";
    EXPECT_EQ(t.File_Bytes(), expected);

    const QString path = ws.path(QStringLiteral("EtherCAT_Slave.xml"));
    // Save must write the same bytes File_Bytes returns.
    t.Save(path);
    EXPECT_EQ(readFile(path), expected);
    EtherCATSlave_Tables back;
    // The group file passed does not exist, so the reloaded table has no group names.
    back.Load(path, ws.path(QStringLiteral("no_groups.xml")));
    EXPECT_EQ(back.File_Bytes(), QByteArray(expected).replace(" Group=\"G1\"", " Group=\"\""))
        << "what was saved loads back the same, but the group names come from the group file";

    // Saving into a folder that does not exist throws FileError instead of failing silently.
    EXPECT_THROW(t.Save(ws.path(QStringLiteral("no/such/folder/EtherCAT_Slave.xml"))), FileError);
}

TEST(EtherCATFile, LoadsWhatAFileHoldsAndPlacesAfresh)
{
    Workspace ws;
    const QString path = ws.path(QStringLiteral("EtherCAT_Slave.xml"));
    const QString groups = ws.path(QStringLiteral("EtherCAT_Slave_Group.xml"));
    // The group file's root name is not checked. Num_Variables "x" gives a nameless group of 0 and
    // "$3" is read as hexadecimal 3.
    testing::writeFile(groups, "<Any><Slave_to_Master><row Group_Name=\"In\" Num_Variables=\"2\"/>"
                               "<row Num_Variables=\"x\"/><row Group_Name=\"Rest\" Num_Variables=\"$3\"/>"
                               "</Slave_to_Master></Any>");
    // Row 1 is disabled with a stale Position, BitStart and Group; row 2 uses a lowercase "y"; row
    // 3 has no Enable or Length; row 4 has a Type outside the vocabulary.
    testing::writeFile(path,
                       "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                       "<row Enable=\"N\" Type=\"Int32\" Length=\"4\" Name=\"a\" InitValue=\"1\" Position=\"50\" "
                       "BitStart=\"3\" Group=\"old\" Mnemonic=\"m\"/>"
                       "<!--a comment is no row--><row Enable=\"y\" Type=\"Bool\" Length=\"7\" Position=\"50\"/>"
                       "<row Type=\"String\"/><row Enable=\"Y\" Type=\"bool\"/>"
                       "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    EtherCATSlave_Tables t;
    // Ten rows from the previous opening must disappear on Load.
    setRows(t, Dir::StoM, repeat(10, QStringLiteral("Int8")));  // the previous opening's content is dropped
    // A read-only Name cell left over must be editable again after Load.
    t.ASG_SlaveMaster.cell(Col_Name, 6).readOnly = true;
    // Both copy flags are set so the test can show that Load clears them.
    t.Do_Copy_StM = t.Do_Copy_MtS = true;
    const EtherCAT_Load_Result result = t.Load(path, groups);
    EXPECT_TRUE(result.fileFound);
    EXPECT_TRUE(result.complete());
    EXPECT_FALSE(t.Do_Copy_StM || t.Do_Copy_MtS);
    // The stored TGroup list keeps the unreadable row as a nameless group of 0, so the group count
    // still matches the file.
    EXPECT_EQ(t.Group_StoM, (std::vector<TGroup>{{"In", 2}, {"", 0}, {"Rest", 3}}));
    // The group file has only a Slave_to_Master section, so no Master to Slave groups exist.
    EXPECT_TRUE(t.Group_MtoS.empty());

    const Grid& g = t.ASG_SlaveMaster;
    // row flattens a row to Y/N for the Enable box, then every text column from Type to the last,
    // joined by bars.
    const auto row = [&g](int r) {
        QStringList cells{g.isChecked(Col_Enable, r) ? "Y" : "N"};
        for (int c = Col_Type; c <= g.lastColumn(); ++c)
            cells << g.text(c, r);
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(1), QStringLiteral("N|Int32|4|a|1|0|0||m")) << "positions placed afresh, Group not read";
    // Groups traced: In (2) skips disabled row 1 and takes rows 2 and 3; Rest (3) takes row 4 and
    // the empty enabled rows 5 and 6.
    EXPECT_EQ(row(2), QStringLiteral("Y|Bool|7|||0|0|In|"));
    // The Bool's stored Length 7 was kept on row 2, while the String has none, so its cell stays
    // empty instead of taking the default.
    EXPECT_EQ(row(3), QStringLiteral("Y|String||||1|0|In|")) << "a missing Length leaves the cell empty";
    // A Type outside the vocabulary with no Length takes no bytes: the String of no Length takes 1
    // byte, so bool sits at 2.
    EXPECT_EQ(row(4), QStringLiteral("Y|bool||||2|0|Rest|"));
    EXPECT_EQ(row(5), QStringLiteral("Y|||||||Rest|")) << "empty rows below the list are walked too";
    EXPECT_EQ(row(6), QStringLiteral("Y|||||||Rest|"));
    EXPECT_EQ(row(7), QStringLiteral("Y||||||||"));
    // Row 1's Int32 locks its Length, while row 3's String leaves it editable.
    EXPECT_FALSE(g.isEditable(Col_Length, 1));
    EXPECT_TRUE(g.isEditable(Col_Length, 3));
    EXPECT_TRUE(g.isEditable(Col_Name, 6)) << "every cell is editable again after a reset";

    // Sections that are missing leave their lists empty; rows past the 256th are counted.
    QByteArray rows;
    // 258 Master to Slave rows are two more than the table's 256.
    for (int i = 1; i <= 258; ++i)
        rows += QStringLiteral("<row Type=\"Int8\" Name=\"M%1\"/>").arg(i).toUtf8();
    const struct {
        const char* what;
        QByteArray file;
        QString stom1;
        QString mtos256;
        int notLoadedMtoS;
    } cases[] = {
        {"no variables element", "<EtherCAT_Slave><Other/></EtherCAT_Slave>", "", "", 0},
        {"only Master To Slave, with more rows than the table takes",
         "<X><EtherCAT_Slave_Variables><EtherCAT_Master_To_Slave>" + rows +
             "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></X>",
         "", "M256", 2},
        {"only Slave To Master",
         "<X><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master><row Type=\"Int8\" Name=\"S\"/>"
         "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></X>",
         "S", "", 0},
    };
    for (const auto& c : cases) {
        testing::writeFile(path, c.file);
        const EtherCAT_Load_Result r = t.Load(path, groups);
        EXPECT_EQ(t.ASG_SlaveMaster.text(Col_Name, 1), c.stom1) << c.what;
        // Row 256 of Master to Slave shows whether the table was filled to its end.
        EXPECT_EQ(t.ASG_MasterSlave.text(Col_Name, 256), c.mtos256) << c.what;
        EXPECT_EQ(r.notLoadedStoM, 0) << c.what;
        EXPECT_EQ(r.notLoadedMtoS, c.notLoadedMtoS) << c.what;
    }
    // The last file written holds only one Slave to Master row, so nothing is dropped and the
    // warning is empty.
    EXPECT_EQ(EtherCAT_Not_Loaded_Warning(t.Load(path, groups)), QString());
    testing::writeFile(path, "<X><EtherCAT_Slave_Variables><EtherCAT_Master_To_Slave>" + rows +
                                 "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></X>");
    EXPECT_EQ(EtherCAT_Not_Loaded_Warning(t.Load(path, groups)),
              QStringLiteral("[Master to Slave]: the file holds 2 more variables than the 256 of the table; "
                             "they were not loaded."));
    // Each Int8 takes one byte, so row 256 sits at position 255.
    EXPECT_EQ(t.ASG_MasterSlave.text(MtoS_Columns.Position, 256), QStringLiteral("255"));

    // A missing file resets both tables, yet the groups from the group file still label the empty
    // enabled rows.
    const EtherCAT_Load_Result none = t.Load(ws.path(QStringLiteral("missing.xml")), groups);
    EXPECT_FALSE(none.fileFound);
    EXPECT_EQ(row(1), QStringLiteral("Y|||||||In|"));
    EXPECT_EQ(row(256), QStringLiteral("Y||||||||"));

    // A truncated file throws XmlError instead of loading part of it.
    testing::writeFile(path, "<X><EtherCAT_Slave_Variables>");
    EXPECT_THROW(t.Load(path, groups), XmlError);
    testing::writeFile(groups, "<X><Slave_to_Master>");
    // A broken group file throws even when the variables file is missing.
    EXPECT_THROW(t.Load(ws.path(QStringLiteral("missing.xml")), groups), XmlError);
}

TEST(EtherCATRows, DeleteInsertAndMoveKeepGroupsAndPlacesUpToDate)
{
    Workspace ws;
    ScriptedMessages messages;
    EtherCATSlave_Tables t;
    setRows(t, Dir::StoM, {"Int8", "Bool", "Int16", "Array:20"});
    t.Group_StoM = {{QStringLiteral("G"), 2}};

    // The first question is answered No and the second Yes.
    messages.answer({false, true});
    EXPECT_FALSE(t.Delete_Row(Dir::StoM, 1, messages));
    // Even after No the rows are placed: Int8 0, Bool 1, Int16 at 2 taking two bytes, Array at 4.
    EXPECT_EQ(placesOf(t, Dir::StoM, 4), (QStringList{"0/0", "1/0", "2/0", "4/0"})) << "placed after No too";
    EXPECT_EQ(groupsOf(t, Dir::StoM, 3), (QStringList{"G", "G", ""}));
    EXPECT_TRUE(t.Delete_Row(Dir::StoM, 1, messages));
    // After the Yes the Int8 is gone and everything moves up one row and one byte.
    EXPECT_EQ(placesOf(t, Dir::StoM, 3), (QStringList{"0/0", "1/0", "3/0"}));
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Are you sure to delete the Row number 1")));
    const Grid& g = t.ASG_SlaveMaster;
    EXPECT_TRUE(g.isChecked(Col_Enable, 256)) << "the new last row has a checked box";

    // Inserting at row 2 pushes Int16 and Array down one row.
    t.Insert_Row(Dir::StoM, 2);
    EXPECT_TRUE(g.isChecked(Col_Enable, 2));
    EXPECT_EQ(g.text(Col_Type, 2), QString());
    EXPECT_EQ(g.text(Col_Type, 3), QStringLiteral("Int16"));
    EXPECT_EQ(g.text(StoM_Columns.Position, 3), QStringLiteral("1")) << "Insert Row does not place";
    // The inserted row is empty but enabled, so G (2) covers rows 1 and 2.
    EXPECT_EQ(groupsOf(t, Dir::StoM, 3), (QStringList{"G", "G", ""})) << "but shows the groups";

    // Rows 1 Bool, 2 empty, 3 Int16, 4 Array (Length editable).
    EXPECT_EQ(t.MoveRow_ASG(Dir::StoM, 4, true), 3);
    EXPECT_EQ(g.text(Col_Type, 3), QStringLiteral("Array"));
    EXPECT_TRUE(g.isEditable(Col_Length, 3));
    EXPECT_FALSE(g.isEditable(Col_Length, 4)) << "the lock goes with the cell";
    // Rows are now 1 Bool, 2 empty, 3 Array, 4 Int16; moving row 2 down puts the Array at row 2
    // and the empty row at 3, so placing stops there.
    EXPECT_EQ(t.MoveRow_ASG(Dir::StoM, 2, false), 3);
    EXPECT_EQ(placesOf(t, Dir::StoM, 3), (QStringList{"0/0", "1/0", "/"}));
    EXPECT_EQ(t.MoveRow_ASG(Dir::StoM, 1, true), 1) << "row 1 does not move up";

    Grid& m = t.ASG_MasterSlave;
    setRow(t, Dir::MtoS, 254, QStringLiteral("Int8"), QStringLiteral("a"));
    setRow(t, Dir::MtoS, 255, QStringLiteral("-Int16"), QStringLiteral("b"));
    setRow(t, Dir::MtoS, 256, QStringLiteral("Int32"), QStringLiteral("c"));
    // Neither row 255 nor row 256 moves down here; each call returns the row passed and row 255
    // keeps "b".
    EXPECT_EQ(t.MoveRow_ASG(Dir::MtoS, 255, false), 255);
    EXPECT_EQ(t.MoveRow_ASG(Dir::MtoS, 256, false), 256);
    EXPECT_EQ(m.text(Col_Name, 255), QStringLiteral("b"));
    // Row 254 moving down swaps with 255, so "a" and its checked Enable box go to 255 and the
    // disabled "b" goes to 254.
    EXPECT_EQ(t.MoveRow_ASG(Dir::MtoS, 254, false), 255);
    EXPECT_EQ(m.text(Col_Name, 255), QStringLiteral("a"));
    EXPECT_TRUE(m.isChecked(Col_Enable, 255));
    EXPECT_FALSE(m.isChecked(Col_Enable, 254)) << "the Enable boxes are exchanged";
    // Column 0 holds the row numbers, which are not exchanged.
    EXPECT_EQ(m.text(0, 254), QStringLiteral("254")) << "row numbers stay";
}

TEST(EtherCATRows, CopyAndPastePerTabThenApplyTheLengthDefault)
{
    Workspace ws;
    ScriptedMessages messages;
    EtherCATSlave_Tables t;
    setRow(t, Dir::StoM, 1, QStringLiteral("String:20"), QStringLiteral("Text"), QStringLiteral("hi"));
    setRow(t, Dir::StoM, 2, QStringLiteral("-Int8"), QStringLiteral("Keep"));
    setRow(t, Dir::MtoS, 1, QStringLiteral("Array:30"), QStringLiteral("Out"));

    // Pasting before any copy fails and shows the first error message.
    EXPECT_FALSE(t.Paste_Row(Dir::StoM, 3, messages));
    t.Copy_Row(Dir::StoM, 1);
    EXPECT_TRUE(t.Do_Copy_StM);
    EXPECT_FALSE(t.Do_Copy_MtS);
    EXPECT_FALSE(t.Paste_Row(Dir::MtoS, 2, messages)) << "copied on the other tab";
    // Row 3 is empty, so the paste asks no question.
    EXPECT_TRUE(t.Paste_Row(Dir::StoM, 3, messages));
    const Grid& g = t.ASG_SlaveMaster;
    EXPECT_EQ(g.text(Col_Type, 3), QStringLiteral("String"));
    EXPECT_EQ(g.text(Col_Length, 3), QStringLiteral("10")) << "the Length default of the Type";
    EXPECT_EQ(g.text(Col_Name, 3), QStringLiteral("Text"));
    EXPECT_EQ(g.text(StoM_Columns.InitValue, 3), QStringLiteral("hi"));
    // Position traced: the String of 20 at row 1 takes 21 bytes and the disabled Int8 at row 2
    // takes none, so the pasted String starts at 21.
    EXPECT_EQ(g.text(StoM_Columns.Position, 3), QStringLiteral("21")) << "placed after the paste";

    messages.answer({false});
    // Row 2 is in use, so the paste asks, and the No leaves its disabled box and name as they
    // were.
    EXPECT_FALSE(t.Paste_Row(Dir::StoM, 2, messages));
    EXPECT_FALSE(g.isChecked(Col_Enable, 2));
    EXPECT_EQ(g.text(Col_Name, 2), QStringLiteral("Keep"));
    t.Copy_Row(Dir::MtoS, 1);
    // A Master to Slave copy pasted on Slave to Master is refused with the error message.
    EXPECT_FALSE(t.Paste_Row(Dir::StoM, 1, messages));
    EXPECT_EQ(g.text(Col_Length, 1), QStringLiteral("20")) << "a refused paste leaves the row as it was";
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{{ShownMessage::Kind::Error, Text(1102)},
                                         {ShownMessage::Kind::Error, Text(1102)},
                                         {ShownMessage::Kind::Question, Text(1100)},
                                         {ShownMessage::Kind::Error, Text(1102)}}));
}

} // namespace
} // namespace qs480
