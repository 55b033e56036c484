/*
 * Tests the OPC UA server variable table: Position validation, the Length, lock and Read/Write a
 * Type choice sets, the XML file shape for saving and loading, and row delete, insert, copy and
 * paste. Variable and setRow write one whole grid row; rowText turns a row back into one string so
 * each expectation compares every column at once. int16At gives a complete enabled Int16 row whose
 * Position the cases vary. Each test first creates a Workspace and builds a fresh
 * OPC_UA_Server_Table per case.
 */
#include <functional>

#include <gtest/gtest.h>

#include "editors/UEtherCATSlave_Group.h"
#include "editors/UOPC_UA_Server_Access.h"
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
namespace col = opc_ua_col;

// One variable as the table holds it.
struct Variable {
    // A default Variable is an enabled row with every text empty and every swap box clear.
    bool enable = true;
    QString nodeType, type, position, startBit, length, name, readWrite;
    bool swap = false, swapWord = false, swapAll = false;
    QString mnemonic;
};

// Every column is written, empty texts included, so setRow overwrites whatever the row held
// before.
void setRow(Grid& g, int r, const Variable& v)
{
    g.cell(col::Enable, r).checked = v.enable;
    g.setText(col::NodeType, r, v.nodeType);
    g.setText(col::Type, r, v.type);
    g.setText(col::Position, r, v.position);
    g.setText(col::StartBit, r, v.startBit);
    g.setText(col::Length, r, v.length);
    g.setText(col::Name, r, v.name);
    g.setText(col::ReadWrite, r, v.readWrite);
    g.cell(col::Swap, r).checked = v.swap;
    g.cell(col::SwapWord, r).checked = v.swapWord;
    g.cell(col::SwapAll, r).checked = v.swapAll;
    g.setText(col::Mnemonic, r, v.mnemonic);
}

// The row in one line: the boxes as Y/N, the texts between bars, and "*" after a
// locked Length.
QString rowText(const Grid& g, int r)
{
    const auto box = [&](int c) { return QString::fromLatin1(g.cell(c, r).checked ? "Y" : "N"); };
    QStringList parts{box(col::Enable)};
    // The text columns from NodeType to ReadWrite are taken in their column order.
    for (int c = col::NodeType; c <= col::ReadWrite; ++c)
        parts << g.text(c, r) + (c == col::Length && g.cell(c, r).readOnly ? QStringLiteral("*") : QString());
    // The three swap boxes are joined without bars, so "YNY" reads Swap, SwapWord, SwapAll.
    parts << box(col::Swap) + box(col::SwapWord) + box(col::SwapAll) << g.text(col::Mnemonic, r);
    return parts.join(QLatin1Char('|'));
}

Variable int16At(const char* position, bool enable = true)
{
    // The values follow Variable's member order, since it is brace-initialised by position.
    return {enable, "Numeric", "Int16", position, "0", "2", "V", "Read/Write", false, false, false, ""};
}

QString positionError(int row) { return QStringLiteral("Error row %1!! Position Must be Between 0 and 2000").arg(row); }

TEST(OPC_UA_Validation, PositionOfEnabledRowsWithAType)
{
    Workspace ws;
    const struct {
        const char* what;
        std::function<void(Grid&)> fill;
        std::optional<QString> error;
    } cases[] = {
        {"an empty table passes", [](Grid&) {}, std::nullopt},
        {"0 and 1999 pass", [](Grid& g) { setRow(g, 1, int16At("0")); setRow(g, 2, int16At("1999")); }, std::nullopt},
        {"2000 fails in row 1", [](Grid& g) { setRow(g, 1, int16At("2000")); }, positionError(1)},
        {"a negative Position fails", [](Grid& g) { setRow(g, 1, int16At("-1")); }, positionError(1)},
        {"a word fails", [](Grid& g) { setRow(g, 1, int16At("ten")); }, positionError(1)},
        {"an empty Position fails", [](Grid& g) { setRow(g, 1, int16At("")); }, positionError(1)},
        {"digits followed by text fail", [](Grid& g) { setRow(g, 1, int16At("12abc")); }, positionError(1)},
        {"hexadecimal $7CF is 1999", [](Grid& g) { setRow(g, 1, int16At("$7CF")); }, std::nullopt},
        {"a disabled row at 5000 passes", [](Grid& g) { setRow(g, 1, int16At("5000", false)); }, std::nullopt},
        {"a row without Type at 5000 passes",
         [](Grid& g) { Variable v = int16At("5000"); v.type = QStringLiteral("  "); setRow(g, 1, v); }, std::nullopt},
        {"rows below a blank Node Type are still checked",
         [](Grid& g) {
             setRow(g, 1, int16At("1"));
             Variable v = int16At("2000");
             v.nodeType.clear();
             setRow(g, 3, v);
         },
         positionError(3)},
        {"the first failing row is named",
         [](Grid& g) { setRow(g, 2, int16At("x")); setRow(g, 4, int16At("-5")); }, positionError(2)},
        {"row 250 is checked", [](Grid& g) { setRow(g, 250, int16At("2000")); }, positionError(250)},
    };
    for (const auto& c : cases) {
        OPC_UA_Server_Table t;
        c.fill(t.ASG);
        // Controllo_dati yields the first failing row's message, or nothing when every row passes.
        EXPECT_EQ(t.Controllo_dati(), c.error) << c.what;
    }
}

TEST(OPC_UA_Length, ATypeSetsLengthLockAndAnEmptyReadWrite)
{
    Workspace ws;
    const struct {
        const char* type;
        const char* readWriteBefore;
        QString want;  // the row after the Type choice, as rowText writes it
    } cases[] = {
        {"Double", "", "Y||Double|||8*||Read/Write|NNN|"},
        {"ByteString", "", "Y||ByteString|||10||Read/Write|NNN|"},
        {"Boolean", "Read Only", "Y||Boolean|||1*||Read Only|NNN|"},
        {"String", "Read Only", "Y||String|||10||Read Only|NNN|"},
        {"UInt64", "", "Y||UInt64|||8*||Read/Write|NNN|"},
        {"Float", "", "Y||Float|||4*||Read/Write|NNN|"},
        {"double", "", "Y||double|||77*||Read/Write|NNN|"},  // outside the vocabulary: Length and lock stay
    };
    for (const auto& c : cases) {
        OPC_UA_Server_Table t;
        // Row 1 starts each case with a locked Length of 77, so a Type that leaves the Length
        // alone shows 77 with its lock.
        t.ASG.setText(col::Length, 1, QStringLiteral("77"));
        t.ASG.cell(col::Length, 1).readOnly = true;
        t.ASG.setText(col::ReadWrite, 1, QLatin1String(c.readWriteBefore));
        t.ASG.setText(col::Type, 1, QLatin1String(c.type));
        t.ASGComboChange(col::Type, 1);
        EXPECT_EQ(rowText(t.ASG, 1), c.want) << c.type;
    }

    OPC_UA_Server_Table t;
    t.ASG.setText(col::Type, 1, QStringLiteral("Double"));
    // A change in the Node Type column leaves Length and Read/Write alone even when a Type is
    // already set.
    t.ASGComboChange(col::NodeType, 1);
    EXPECT_EQ(rowText(t.ASG, 1), QStringLiteral("Y||Double||||||NNN|")) << "only a Type choice sets the Length";
    // VarType holds 13 Type names, ending with ByteString, and StartBitType offers bits 0 to 7.
    EXPECT_EQ(t.VarType.size(), 13);
    EXPECT_EQ(t.VarType.last(), QStringLiteral("ByteString"));
    EXPECT_EQ(t.StartBitType, QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST(OPC_UA_File, SavesTheListUpToTheFirstBlankNodeTypeInTheExactShape)
{
    Workspace ws;
    OPC_UA_Server_Table t;
    setRow(t.ASG, 1, {true, "Numeric", "Int16", "10", "0", "2", "T1", "Read/Write", true, false, true, "a<b & \"c\""});
    setRow(t.ASG, 2, {false, " String ", "Boolean", "20", "3", "1", "Più", "Read Only", false, true, false, ""});
    // Row 3's Node Type is only blanks, so the list ends at row 2 and rows 3 and 4 are not saved,
    // though row 4 is complete.
    setRow(t.ASG, 3, {true, "  ", "Double", "30", "", "8", "below", "", false, false, false, ""});
    setRow(t.ASG, 4, int16At("40"));
    // Row 2's Node Type " String " is not blank and is written with its spaces; the Mnemonic's
    // '<', '&' and '"' are escaped.
    const QByteArray want =
        "<OPC_UA_Server><OPC_UA_Server_Variables>"
        "<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"Int16\" Position=\"10\" StartBit=\"0\" Length=\"2\" Name=\"T1\""
        " ReadWrite=\"Read/Write\" Swap=\"Y\" SwapWord=\"N\" SwapAll=\"Y\" Mnemonic=\"a&lt;b &amp; &quot;c&quot;\"/>"
        "<row Enable=\"N\" NodeType=\" String \" Type=\"Boolean\" Position=\"20\" StartBit=\"3\" Length=\"1\""
        " Name=\"Pi\xC3\xB9\" ReadWrite=\"Read Only\" Swap=\"N\" SwapWord=\"Y\" SwapAll=\"N\" Mnemonic=\"\"/>"
        "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";
    EXPECT_EQ(t.File_Bytes(), want);
    EXPECT_EQ(t.List_End(), 2);

    // An empty table writes a self-closed variables element and the version comment.
    EXPECT_EQ(OPC_UA_Server_Table().File_Bytes(),
              QByteArray("<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server><!--SW_VERSION = 1.001-->"));

    const QString path = ws.path(QStringLiteral("OPC_UA_Server.xml"));
    t.Save(path);
    EXPECT_EQ(readFile(path), want);
    OPC_UA_Server_Table back;
    back.Load(path);
    // The lock is set again on load from the Type: Int16 and Boolean come back with locked
    // Lengths.
    EXPECT_EQ(rowText(back.ASG, 1), QStringLiteral("Y|Numeric|Int16|10|0|2*|T1|Read/Write|YNY|a<b & \"c\""));
    EXPECT_EQ(rowText(back.ASG, 2), QStringLiteral("N| String |Boolean|20|3|1*|Più|Read Only|NYN|"));
    EXPECT_EQ(rowText(back.ASG, 3), QStringLiteral("Y||||||||NNN|"));

    EXPECT_THROW(t.Save(ws.path(QStringLiteral("no/such/folder/OPC_UA_Server.xml"))), FileError);
    // The failed Save did not change the file written earlier.
    EXPECT_EQ(readFile(path), want);
}

TEST(OPC_UA_File, LoadsWhatAFileHolds)
{
    Workspace ws;
    const QString path = ws.path(QStringLiteral("OPC_UA_Server.xml"));
    const struct {
        const char* what;
        QByteArray file;
        QStringList rows;  // rows 1 and 2 as rowText writes them
    } cases[] = {
        {"every attribute, the stored Length replacing the default",
         "<OPC_UA_Server><OPC_UA_Server_Variables>"
         "<row Enable=\"Y\" NodeType=\"String\" Type=\"String\" Position=\"5\" StartBit=\"0\" Length=\"32\" Name=\"S\""
         " ReadWrite=\"Read Only\" Swap=\"N\" SwapWord=\"Y\" SwapAll=\"x\" Mnemonic=\"m\"/>"
         "<row Enable=\"N\" NodeType=\"Numeric\" Type=\"Double\" Length=\"8\" ReadWrite=\"Read/Write\"/>"
         "</OPC_UA_Server_Variables></OPC_UA_Server>",
         {"Y|String|String|5|0|32|S|Read Only|NYY|m", "N|Numeric|Double|||8*||Read/Write|NNN|"}},
        {"no swap attributes: boxes cleared; no Enable: enabled; no ReadWrite: R/W empty",
         "<X><OPC_UA_Server_Variables><row NodeType=\"Numeric\" Type=\"Int32\" Position=\"1\" Length=\"4\"/>"
         "<row Enable=\"n\" Type=\"ByteString\" Swap=\"y\"/></OPC_UA_Server_Variables></X>",
         {"Y|Numeric|Int32|1||4*|||NNN|", "Y||ByteString||||||YNN|"}},
        {"comments and text between rows are skipped",
         "<X><OPC_UA_Server_Variables><!--c-->text<anything Type=\"Byte\" Length=\"1\"/>"
         "</OPC_UA_Server_Variables></X>",
         {"Y||Byte|||1*|||NNN|", "Y||||||||NNN|"}},
        {"a root without the variables element gives an empty table",
         "<OPC_UA_Server><row Type=\"Byte\"/></OPC_UA_Server>", {"Y||||||||NNN|", "Y||||||||NNN|"}},
        {"a file that does not start with its root element loads nothing",
         "<!--x--><OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Byte\"/></OPC_UA_Server_Variables>"
         "</OPC_UA_Server>",
         {"Y||||||||NNN|", "Y||||||||NNN|"}},
    };
    for (const auto& c : cases) {
        OPC_UA_Server_Table t;
        // What the previous opening left: texts, boxes, locks and the copy flag.
        setRow(t.ASG, 1, {false, "Numeric", "Int16", "7", "1", "2", "old", "Read Only", true, true, true, "old"});
        setRow(t.ASG, 2, {false, "Numeric", "Int16", "7", "1", "2", "old", "Read Only", true, true, true, "old"});
        t.ASG.cell(col::Length, 1).readOnly = true;
        t.ASG.cell(col::Length, 2).readOnly = true;
        // A read-only Name on row 250 must be editable again after Load, and the row number in
        // column 0 must stay.
        t.ASG.cell(col::Name, 250).readOnly = true;
        t.Do_Copy = true;
        testing::writeFile(path, c.file);
        const OPC_UA_Load_Result result = t.Load(path);
        EXPECT_TRUE(result.fileFound) << c.what;
        EXPECT_EQ(result.notLoaded, 0) << c.what;
        EXPECT_EQ(QStringList({rowText(t.ASG, 1), rowText(t.ASG, 2)}), c.rows) << c.what;
        EXPECT_FALSE(t.Do_Copy) << c.what;
        EXPECT_TRUE(t.ASG.isEditable(col::Name, 250)) << c.what;
        EXPECT_EQ(t.ASG.text(0, 250), QStringLiteral("250")) << c.what;
    }

    QByteArray rows;
    // 252 rows are two more than the table's 250.
    for (int i = 1; i <= 252; ++i)
        rows += QStringLiteral("<row NodeType=\"Numeric\" Type=\"Byte\" Position=\"%1\"/>").arg(i).toUtf8();
    testing::writeFile(path, "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + "</OPC_UA_Server_Variables></OPC_UA_Server>");
    OPC_UA_Server_Table t;
    const OPC_UA_Load_Result result = t.Load(path);
    EXPECT_EQ(result.notLoaded, 2);
    // Row 250 holds the 250th row of the file; the rest are counted in notLoaded.
    EXPECT_EQ(t.ASG.text(col::Position, 250), QStringLiteral("250"));
    EXPECT_EQ(OPC_UA_Not_Loaded_Warning(result),
              QStringLiteral("The file holds 2 more variables than the 250 of the table; they were not loaded."));

    // A missing file reports fileFound false and still clears the table.
    EXPECT_FALSE(t.Load(ws.path(QStringLiteral("missing.xml"))).fileFound);
    EXPECT_EQ(rowText(t.ASG, 1), QStringLiteral("Y||||||||NNN|"));
    testing::writeFile(path, "<OPC_UA_Server><OPC_UA_Server_Variables>");
    // A truncated file throws XmlError.
    EXPECT_THROW(t.Load(path), XmlError);
}

TEST(OPC_UA_Rows, DeleteAndInsertKeepANewRowEnabled)
{
    Workspace ws;
    ScriptedMessages messages;
    OPC_UA_Server_Table t;
    setRow(t.ASG, 1, int16At("1"));
    setRow(t.ASG, 2, {false, "String", "Double", "2", "", "8", "B", "Read Only", true, false, false, ""});
    setRow(t.ASG, 250, {false, "Numeric", "Byte", "250", "", "1", "Z", "", true, true, true, ""});

    // The first question is answered No and the second Yes.
    messages.answer({false, true});
    EXPECT_FALSE(t.Delete_Row(1, messages));
    EXPECT_EQ(t.ASG.text(col::Name, 1), QStringLiteral("V"));
    EXPECT_TRUE(t.Delete_Row(1, messages));
    // Deleting row 1 moves every row up one, so row 250's content lands on 249.
    EXPECT_EQ(rowText(t.ASG, 1), QStringLiteral("N|String|Double|2||8|B|Read Only|YNN|"));
    EXPECT_EQ(rowText(t.ASG, 249), QStringLiteral("N|Numeric|Byte|250||1|Z||YYY|"));
    EXPECT_EQ(rowText(t.ASG, 250), QStringLiteral("Y|||||*|||NNN|")) << "blank, enabled and read-only";
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Are you sure to delete the Row number 1")));

    // Inserting at row 1 pushes every row down, so "Z" returns to row 250 and the blank last row
    // drops off.
    t.Insert_Row(1);
    EXPECT_EQ(rowText(t.ASG, 1), QStringLiteral("Y||||||||NNN|"));
    // The inserted row's Length is editable, unlike the blank row Delete_Row leaves at the end.
    EXPECT_TRUE(t.ASG.isEditable(col::Length, 1));
    EXPECT_EQ(t.ASG.text(col::Name, 2), QStringLiteral("B"));
    EXPECT_EQ(t.ASG.text(col::Name, 250), QStringLiteral("Z"));
}

TEST(OPC_UA_Rows, PasteAppliesTheLengthDefaultOfThePastedType)
{
    Workspace ws;
    ScriptedMessages messages;
    OPC_UA_Server_Table t;
    // Pasting before any copy fails and shows the error message Text(1102).
    EXPECT_FALSE(t.Paste_Row(3, messages));
    EXPECT_EQ(messages.texts(), QStringList{Text(1102)});

    setRow(t.ASG, 1, {true, "String", "String", "100", "", "32", "S", "", true, false, true, "m"});
    setRow(t.ASG, 2, {false, "Numeric", "Double", "8", "", "8", "D", "Read Only", false, false, false, ""});
    t.ASG.cell(col::Length, 2).readOnly = true;
    t.Copy_Row(1);
    EXPECT_TRUE(t.Do_Copy);

    messages.clear();
    messages.answer({false});
    // The paste is refused and row 2 keeps its texts, boxes and Length lock.
    EXPECT_FALSE(t.Paste_Row(2, messages)) << "a row in use is overwritten only on Yes";
    EXPECT_EQ(rowText(t.ASG, 2), QStringLiteral("N|Numeric|Double|8||8*|D|Read Only|NNN|"));
    messages.answer({true});
    // The paste overwrites Enable, Node Type, swap boxes and Mnemonic, and an empty Read/Write
    // becomes "Read/Write".
    EXPECT_TRUE(t.Paste_Row(2, messages));
    // A String gets the Length default "10"; the Position is kept.
    EXPECT_EQ(rowText(t.ASG, 2), QStringLiteral("Y|String|String|100||10|S|Read/Write|YNY|m"));
    EXPECT_EQ(messages.texts(), QStringList(2, Text(1100)));

    // A fixed-size type pasted over an editable Length locks it.
    setRow(t.ASG, 4, {true, "Numeric", "UInt32", "12", "", "4", "U", "Read Only", false, false, false, ""});
    t.Copy_Row(4);
    messages.clear();
    // Row 5 is empty, so the paste asks no question and shows no message.
    EXPECT_TRUE(t.Paste_Row(5, messages));
    EXPECT_TRUE(messages.shown.empty()) << "an empty row is free";
    // The UInt32 locks the Length on the pasted row.
    EXPECT_EQ(rowText(t.ASG, 5), QStringLiteral("Y|Numeric|UInt32|12||4*|U|Read Only|NNN|"));

    // A row copied in another editor has another number of columns.
    EtherCATSlave_Group_Tables groups;
    groups.Copy_Row(Group_Direction::StoM, 1);
    // The group editor's copy is refused with Text(1101), not with the no-copy error.
    EXPECT_FALSE(t.Paste_Row(6, messages));
    EXPECT_EQ(messages.texts(), QStringList{Text(1101)});
}

} // namespace
} // namespace qs480
