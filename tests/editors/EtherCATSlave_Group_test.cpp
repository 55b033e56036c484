/*
 * Tests EtherCATSlave_Group_Tables without its window: the two group grids, ACG_Group_StoM and
 * ACG_Group_MtoS. The tests cover the Controllo_dati checks, the XML that File_Bytes builds and
 * Save writes, Load reading back, and the row commands, which ask through a Messages object and
 * keep one copy flag per tab. Grid cells are addressed as column then row, with rows counted from
 * 1 and column 0 holding the row number.
 */
#include <functional>

#include <gtest/gtest.h>

#include "editors/UEtherCATSlave_Group.h"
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
using Dir = Group_Direction;

// Writes one row's three cells; the mnemonic defaults to empty.
void setRow(Grid& g, int r, const QString& name, const QString& num, const QString& mnemonic = {})
{
    g.setText(Col_Group_Name, r, name);
    g.setText(Col_Num_Variables, r, num);
    g.setText(Col_Mnemonic, r, mnemonic);
}

// Fills rows 1 to rows with names G1, G2 and so on, each with the same number of variables.
void fill(Grid& g, int rows, int num)
{
    for (int r = 1; r <= rows; ++r)
        setRow(g, r, QStringLiteral("G%1").arg(r), QString::number(num));
}

// The expected row message is Text(5325), then the row number, then the given text.
QString rowError(int row, int text) { return Text(5325) + QString::number(row) + Text(text); }

// Controllo_dati returns the first failing message, or nullopt. Sixteen rows of 16 give 256 per
// direction and pass; raising one to 17 gives 257 and that direction's total message. A row of 0,
// 257, a word or nothing fails with its row number.
TEST(GroupValidation, FirstFailureInOrder)
{
    Workspace ws;
    const struct {
        const char* what;
        std::function<void(EtherCATSlave_Group_Tables&)> fill;
        std::optional<QString> error;
    } cases[] = {
        {"empty tables pass", [](auto&) {}, std::nullopt},
        {"sixteen groups of 16 in both directions pass",
         [](auto& t) { fill(t.ACG_Group_StoM, 16, 16); fill(t.ACG_Group_MtoS, 16, 16); }, std::nullopt},
        {"one raised to 17: Slave to Master total",
         [](auto& t) { fill(t.ACG_Group_StoM, 16, 16); t.ACG_Group_StoM.setText(2, 5, QStringLiteral("17")); },
         Text(5327)},
        {"one raised to 17: Master to Slave total",
         [](auto& t) { fill(t.ACG_Group_MtoS, 16, 16); t.ACG_Group_MtoS.setText(2, 16, QStringLiteral("17")); },
         Text(5329)},
        {"0 in row 2", [](auto& t) { fill(t.ACG_Group_StoM, 3, 1); t.ACG_Group_StoM.setText(2, 2, QStringLiteral("0")); },
         rowError(2, 5326)},
        {"257 in row 2",
         [](auto& t) { fill(t.ACG_Group_StoM, 3, 1); t.ACG_Group_StoM.setText(2, 2, QStringLiteral("257")); },
         rowError(2, 5326)},
        {"a word in row 2",
         [](auto& t) { fill(t.ACG_Group_StoM, 3, 1); t.ACG_Group_StoM.setText(2, 2, QStringLiteral("ten")); },
         rowError(2, 5326)},
        {"an empty number in row 2 of Master to Slave",
         [](auto& t) { fill(t.ACG_Group_MtoS, 3, 1); t.ACG_Group_MtoS.setText(2, 2, QString()); },
         rowError(2, 5328)},
        {"a blank name ends the list: rows below are not checked",
         [](auto& t) {
             // Row 2's name is only spaces, so row 2's x and row 3's 0 are never checked.
             fill(t.ACG_Group_StoM, 4, 1);
             setRow(t.ACG_Group_StoM, 2, QStringLiteral("   "), QStringLiteral("x"));
             t.ACG_Group_StoM.setText(2, 3, QStringLiteral("0"));
         },
         std::nullopt},
        {"a Slave to Master total of 300 comes before any Master to Slave row",
         [](auto& t) {
             // Each row of 150 passes the row check, but the total of 300 fails, and it is
             // reported before Master to Slave's row of 0.
             fill(t.ACG_Group_StoM, 2, 150);
             fill(t.ACG_Group_MtoS, 1, 0);
         },
         Text(5327)},
    };
    // Fresh tables per case, so no case sees another's rows.
    for (const auto& c : cases) {
        EtherCATSlave_Group_Tables t;
        c.fill(t);
        EXPECT_EQ(t.Controllo_dati(), c.error) << c.what;
    }
}

// File_Bytes writes rows only up to the first blank name, keeps names and numbers as typed
// (spaces, leading zero), escapes XML characters, encodes UTF-8, writes an empty element for an
// empty direction, and ends with the version comment.
TEST(GroupFile, SavesEachListUpToItsEndWithTheTextsUnchanged)
{
    Workspace ws;
    EtherCATSlave_Group_Tables t;
    setRow(t.ACG_Group_StoM, 1, QStringLiteral(" Inputs "), QStringLiteral("010"), QStringLiteral("a<b & \"c\""));
    setRow(t.ACG_Group_StoM, 2, QStringLiteral("Più"), QStringLiteral("2"));
    setRow(t.ACG_Group_StoM, 4, QStringLiteral("Hidden"), QStringLiteral("3"));  // below the blank row 3
    EXPECT_EQ(t.File_Bytes(),
              QByteArray("<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>"
                         "<row Group_Name=\" Inputs \" Num_Variables=\"010\" Mnemonic=\"a&lt;b &amp; &quot;c&quot;\"/>"
                         "<row Group_Name=\"Pi\xC3\xB9\" Num_Variables=\"2\" Mnemonic=\"\"/>"
                         "</Slave_to_Master><Master_to_Slave/></PROFINET_Master_to_Modbus_TCP_Master>"
                         "<!--SW_VERSION = 1.001-->"));

    EXPECT_EQ(EtherCATSlave_Group_Tables().File_Bytes(),
              QByteArray("<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master/><Master_to_Slave/>"
                         "</PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.001-->"));

    const QString path = ws.path(QStringLiteral("EtherCAT_Slave_Group.xml"));
    // Save writes exactly File_Bytes; loading it back restores spaces, escapes and UTF-8, while
    // row 4 below the blank row was never saved.
    t.Save(path);
    EXPECT_EQ(readFile(path), t.File_Bytes());
    EtherCATSlave_Group_Tables back;
    back.Load(path);
    EXPECT_EQ(back.ACG_Group_StoM.text(Col_Group_Name, 1), QStringLiteral(" Inputs "));
    EXPECT_EQ(back.ACG_Group_StoM.text(Col_Mnemonic, 1), QStringLiteral("a<b & \"c\""));
    EXPECT_EQ(back.ACG_Group_StoM.text(Col_Group_Name, 2), QStringLiteral("Più"));
    EXPECT_EQ(back.ACG_Group_StoM.text(Col_Group_Name, 4), QString());

    // A folder that does not exist makes Save throw FileError.
    EXPECT_THROW(t.Save(ws.path(QStringLiteral("no/such/folder/EtherCAT_Slave_Group.xml"))), FileError);
}

TEST(GroupFile, LoadsWhatAFileHolds)
{
    Workspace ws;
    const QString path = ws.path(QStringLiteral("EtherCAT_Slave_Group.xml"));
    QByteArray rows;
    // Eighteen rows, M1 to M18, two more than a table's sixteen.
    for (int i = 1; i <= 18; ++i)
        rows += QStringLiteral("<row Group_Name=\"M%1\" Num_Variables=\"%1\" Mnemonic=\"m\"/>").arg(i).toUtf8();
    const struct {
        const char* what;
        QByteArray file;
        QStringList stom;  // "name|num|mnemonic" for rows 1 and 2
        QStringList mtos;
        int notLoadedMtoS;
    } cases[] = {
        {"a root of another name loads the same",
         "<Groups><Slave_to_Master><row Group_Name=\"A\" Num_Variables=\"3\" Mnemonic=\"x\"/></Slave_to_Master>"
         "<Master_to_Slave><row Group_Name=\"B\" Num_Variables=\"4\" Mnemonic=\"y\"/></Master_to_Slave></Groups>",
         {"A|3|x", "||"}, {"B|4|y", "||"}, 0},
        {"a missing direction leaves its table empty, missing attributes their cells",
         "<R><Slave_to_Master><row Num_Variables=\"5\"/><!--note--><other Group_Name=\"C\"/></Slave_to_Master></R>",
         {"|5|", "C||"}, {"||", "||"}, 0},
        {"rows past the sixteenth are counted, not loaded",
         "<R><Slave_to_Master/><Master_to_Slave>" + rows + "</Master_to_Slave></R>",
         {"||", "||"}, {"M1|1|m", "M2|2|m"}, 2},
        {"a file that does not start with its root element loads nothing",
         "<!--x--><R><Slave_to_Master><row Group_Name=\"A\"/></Slave_to_Master></R>",
         {"||", "||"}, {"||", "||"}, 0},
    };
    const auto rowsOf = [](const Grid& g) {
        QStringList out;
        for (int r = 1; r <= 2; ++r)
            out << QStringList{g.text(1, r), g.text(2, r), g.text(3, r)}.join(QLatin1Char('|'));
        return out;
    };
    for (const auto& c : cases) {
        EtherCATSlave_Group_Tables t;
        // Every Load must drop this content and clear both copy flags, even one that loads
        // nothing.
        fill(t.ACG_Group_StoM, 16, 1);  // the previous opening's content is dropped
        t.Do_Copy_StM = t.Do_Copy_MtS = true;
        testing::writeFile(path, c.file);
        const Group_Load_Result result = t.Load(path);
        EXPECT_TRUE(result.fileFound) << c.what;
        EXPECT_EQ(rowsOf(t.ACG_Group_StoM), c.stom) << c.what;
        EXPECT_EQ(rowsOf(t.ACG_Group_MtoS), c.mtos) << c.what;
        EXPECT_EQ(result.notLoadedStoM, 0) << c.what;
        EXPECT_EQ(result.notLoadedMtoS, c.notLoadedMtoS) << c.what;
        EXPECT_FALSE(t.Do_Copy_StM || t.Do_Copy_MtS) << c.what;
        // Row 16's name comes out empty while column 0 keeps its row number.
        EXPECT_EQ(t.ACG_Group_StoM.text(Col_Group_Name, 16), QString()) << c.what;
        EXPECT_EQ(t.ACG_Group_StoM.text(0, 16), QStringLiteral("16")) << c.what;
    }
    EtherCATSlave_Group_Tables t;
    // A fresh table takes rows M1 to M16, and the two extra rows make the warning.
    testing::writeFile(path, "<R><Slave_to_Master/><Master_to_Slave>" + rows + "</Master_to_Slave></R>");
    const Group_Load_Result result = t.Load(path);
    EXPECT_EQ(t.ACG_Group_MtoS.text(Col_Group_Name, 16), QStringLiteral("M16"));
    EXPECT_EQ(Group_Not_Loaded_Warning(result),
              QStringLiteral("[Master to Slave]: the file holds 2 more groups than the 16 of the table; "
                             "they were not loaded."));

    // A missing file reports fileFound false and still clears the table.
    EXPECT_FALSE(t.Load(ws.path(QStringLiteral("missing.xml"))).fileFound);
    EXPECT_EQ(t.ACG_Group_MtoS.text(Col_Group_Name, 1), QString());
    // A truncated file throws XmlError.
    testing::writeFile(path, "<R><Slave_to_Master>");
    EXPECT_THROW(t.Load(path), XmlError);
}

// Delete_Row asks first: false keeps the row, true removes it and moves later rows up. Insert_Row
// moves rows down without asking. Copy_Row sets only its tab's flag, and pasting on the other tab
// fails with one error, Text(1102).
TEST(GroupRows, CommandsAskAndKeepTheCopyPerTab)
{
    Workspace ws;
    ScriptedMessages messages;
    EtherCATSlave_Group_Tables t;
    fill(t.ACG_Group_StoM, 3, 5);
    fill(t.ACG_Group_MtoS, 3, 7);

    messages.answer({false, true});
    EXPECT_FALSE(t.Delete_Row(Dir::StoM, 2, messages));
    EXPECT_EQ(t.ACG_Group_StoM.text(Col_Group_Name, 2), QStringLiteral("G2"));
    EXPECT_TRUE(t.Delete_Row(Dir::StoM, 2, messages));
    EXPECT_EQ(t.ACG_Group_StoM.text(Col_Group_Name, 2), QStringLiteral("G3"));
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Are you sure to delete the Row number 2")));

    t.Insert_Row(Dir::MtoS, 1);
    EXPECT_EQ(t.ACG_Group_MtoS.text(Col_Group_Name, 1), QString()) << "the flag is false: no Y in column 1";
    EXPECT_EQ(t.ACG_Group_MtoS.text(Col_Group_Name, 2), QStringLiteral("G1"));

    messages.clear();
    t.Copy_Row(Dir::MtoS, 2);
    EXPECT_TRUE(t.Do_Copy_MtS);
    EXPECT_FALSE(t.Do_Copy_StM);
    EXPECT_FALSE(t.Paste_Row(Dir::StoM, 5, messages));  // copied on the other tab
    EXPECT_TRUE(t.Paste_Row(Dir::MtoS, 6, messages));
    // Row 2 holds the old G1 with 7 variables after the insert, so pasting at row 6 brings 7.
    EXPECT_EQ(t.ACG_Group_MtoS.text(Col_Num_Variables, 6), QStringLiteral("7"));
    t.Copy_Row(Dir::StoM, 1);
    EXPECT_TRUE(t.Do_Copy_StM);
    EXPECT_FALSE(t.Do_Copy_MtS);
    EXPECT_EQ(messages.shown, std::vector<ShownMessage>({{ShownMessage::Kind::Error, Text(1102)}}));
}

} // namespace
} // namespace qs480
