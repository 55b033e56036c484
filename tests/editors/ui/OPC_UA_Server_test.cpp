/*
 * Drives the OPC UA server variables window through its widgets and grid model, and checks what
 * the engineer sees and what gets written. Each test gets a fixture with a fresh Workspace
 * project, a ScriptedMessages recorder that answers questions and records shown messages, and the
 * window built on that recorder. Most tests write the variables file first and then show the
 * window, which loads it. They act through clicks, drop-down choices or direct model edits, then
 * compare the file bytes, the grid texts or the messages. The last test goes on from the saved
 * file to the bank image built from the project files.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editors/ui/UOPC_UA_Server_Access.h"
#include "image/USaveBincc.h"
#include "shell/UComon.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "tables/ui/GridTableModel.h"
#include "tables/ui/GridView.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::ScriptedMessages;
using testing::ShownMessage;
using testing::Workspace;
namespace col = opc_ua_col;

// Two rows in the exact form the window writes them, version comment included. The tests compare
// saved files byte for byte with this text, so loading and then saving it unchanged must reproduce
// it. Row 2 has an empty Name and Mnemonic, which the OK test fills.
const QByteArray Two_Variables =
    "<OPC_UA_Server><OPC_UA_Server_Variables>"
    "<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"Int16\" Position=\"10\" StartBit=\"0\" Length=\"2\" Name=\"T1\""
    " ReadWrite=\"Read/Write\" Swap=\"Y\" SwapWord=\"N\" SwapAll=\"N\" Mnemonic=\"first\"/>"
    "<row Enable=\"Y\" NodeType=\"String\" Type=\"Boolean\" Position=\"20\" StartBit=\"3\" Length=\"1\" Name=\"\""
    " ReadWrite=\"Read Only\" Swap=\"N\" SwapWord=\"N\" SwapAll=\"N\" Mnemonic=\"\"/>"
    "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";

class OPC_UA_Window : public ::testing::Test {
protected:
    // Members are built before this body runs, so the window exists before the project is opened.
    // The window reads the variables file only when shown, which is why tests write the file
    // before show().
    OPC_UA_Window() { ws.openProject(); }

    // Read from comon() on every call, so after a test repoints OPC_UA_Server_File the helpers
    // follow the new path.
    QString file() const { return comon().OPC_UA_Server_File; }
    // Looks children up by object name; an unknown name gives nullptr, which the tests assert
    // against where it matters.
    template <class T> T* child(const char* name) { return window.findChild<T*>(QLatin1String(name)); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    GridView* view() { return child<GridView>("ASG"); }
    GridTableModel* model() { return view()->gridModel(); }
    const Grid& grid() { return model()->grid(); }
    // Columns come first, and rows are grid rows counted from 1, so grid row 1 is model row 0. The
    // text goes straight into the model without an editor, so the tests use choose() wherever they
    // rely on what picking from a drop-down does.
    void edit(int c, int r, const QString& text) { model()->setData(model()->cellIndex(c, r), text); }

    // Opens the drop-down of a cell and picks `choice` as the engineer would.
    void choose(int c, int r, const QString& choice)
    {
        view()->setCurrentCell(c, r);
        view()->edit(model()->cellIndex(c, r));
        // Only one editor is open at a time, and closed ones are flushed by closedEditorsGo(), so
        // the first combo box found is this cell's.
        auto* combo = view()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(choice);
        // A failing ASSERT here only leaves this helper, not the calling test, so the choice text
        // is printed to show which step failed.
        ASSERT_GE(i, 0) << choice.toStdString();
        combo->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt keeps for user choices; emitting
        // it makes the window react as it would to a pick by the engineer.
        emit combo->activated(i);
        closedEditorsGo();
    }

    // Deletes objects queued by deleteLater, such as a closed cell editor. Without this the old
    // combo box stays a child of the view, and a later findChild can return it.
    static void closedEditorsGo() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Workspace ws;
    ScriptedMessages messages;
    // Declared after messages, which it is given, and after ws, so the window is destroyed before
    // the message recorder and the workspace.
    TFOPC_UA_Server_Access window{messages};
};

TEST_F(OPC_UA_Window, ShowsItsTextsTableAndButtons)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Definition of OPC UA Server Variables"));
    EXPECT_EQ(window.size(), QSize(1200, 337));
    EXPECT_EQ(child<QLabel>("L_SW_Code")->text(), QStringLiteral("QS480"));
    EXPECT_EQ(child<QLabel>("L_SW_Desc")->text(), Text(4501));

    // Texts and tips are numbered in button order: button i has text Text(4502 + i) and tip
    // Text(4508 + i), so Btn_Cancel gets 4503 and 4509.
    const char* names[] = {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
    int lastX = -1;
    for (int i = 0; i < 6; ++i) {
        auto* b = child<QPushButton>(names[i]);
        ASSERT_NE(b, nullptr) << names[i];
        EXPECT_EQ(b->text(), Text(4502 + i)) << names[i];
        EXPECT_EQ(b->toolTip(), Text(4508 + i)) << names[i];
        EXPECT_GT(b->x(), lastX) << "left to right";
        // No button may be default or auto-default, so Enter in the grid presses none of them; the
        // Enter test relies on this.
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << names[i];
        EXPECT_LE(b->geometry().bottom(), 337) << names[i];
        lastX = b->x();
    }
    // Pins the literal English text of one tip, Text(4513).
    EXPECT_EQ(child<QPushButton>("Btn_PasteRow")->toolTip(), QStringLiteral("Paste the Copied Fields in the Selected Row"));

    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(model()->rowCount(), 250);
    EXPECT_EQ(model()->columnCount(), 13);
    const int widths[] = {40, 50, 120, 120, 70, 70, 70, 200, 70, 70, 70, 70, 200};
    const char* headers[] = {"N",      "Enable", "Node Type", "Type", "Position",  "Start Bit", "Length",
                             "Name",   "R/W",    "Swap",      "Swap Word", "Swap All", "Mnemonic"};
    // Plain RGB values; QColor::rgb() returns ARGB with alpha 0xFF, hence the OR below. Row 7 is
    // just an ordinary data row.
    const QRgb colours[] = {0xF0F0F0, 0xFFD8B0, 0xE0FAFE, 0xE0FAFE, 0xA8FFA8, 0xA8FFA8, 0xA8FFA8,
                            0xFCD6F4, 0xFCD6F4, 0xFFFFA8, 0xFFFFA8, 0xFFFFA8, 0xFFFFFF};
    for (int c = 0; c < 13; ++c) {
        EXPECT_EQ(view()->columnWidth(c), widths[c]) << c;
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal), QString::fromLatin1(headers[c])) << c;
        EXPECT_FALSE(model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).isValid()) << "no hints, column " << c;
        EXPECT_EQ(model()->data(model()->cellIndex(c, 7), Qt::BackgroundRole).value<QBrush>().color().rgb(),
                  colours[c] | 0xFF000000u) << c;
    }
    // Column N shows the grid row number, so the last of the 250 rows reads 250.
    EXPECT_EQ(model()->data(model()->cellIndex(0, 250)), QStringLiteral("250"));
    for (int c = 1; c < 13; ++c) {
        // Enable and the three Swap columns are check boxes; every other data column must have
        // neither a check state nor the checkable flag.
        const bool box = c == col::Enable || c == col::Swap || c == col::SwapWord || c == col::SwapAll;
        const QModelIndex i = model()->cellIndex(c, 1);
        EXPECT_EQ(i.data(Qt::CheckStateRole).isValid(), box) << c;
        EXPECT_EQ(bool(model()->flags(i) & Qt::ItemIsUserCheckable), box) << c;
        if (box) {
            EXPECT_EQ(i.data(Qt::DisplayRole).toString(), QString()) << "the box alone, drawn centred: " << c;
        }
    }
    // An empty row starts enabled and unswapped.
    EXPECT_EQ(model()->data(model()->cellIndex(col::Enable, 1), Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(model()->data(model()->cellIndex(col::Swap, 1), Qt::CheckStateRole), Qt::Unchecked);

    // The items of each drop-down, in their exact order.
    const struct { int column; QStringList items; } lists[] = {
        {col::NodeType, {"Numeric", "String"}},
        {col::Type, {"Boolean", "Signed Byte", "Byte", "Int16", "UInt16", "Int32", "UInt32", "Int64", "UInt64", "Float",
                     "Double", "String", "ByteString"}},
        {col::StartBit, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {col::ReadWrite, {"Read Only", "Read/Write"}},
    };
    for (const auto& l : lists) {
        view()->setCurrentCell(l.column, 2);
        view()->edit(model()->cellIndex(l.column, 2));
        auto* combo = view()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr) << l.column;
        EXPECT_FALSE(combo->isEditable()) << "choice only, column " << l.column;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, l.items) << l.column;
        view()->setCurrentCell(1, 1);  // leaving the cell closes its editor
        // The editor closed by leaving the cell is deleted here, so the next pass finds the new
        // combo box.
        closedEditorsGo();
    }
}

TEST_F(OPC_UA_Window, ChoosingATypeSetsLengthLockAndReadWrite)
{
    window.show();
    // Double fixes Length at 8 and makes it read-only, and the empty R/W becomes Read/Write.
    choose(col::Type, 1, QStringLiteral("Double"));
    EXPECT_EQ(grid().text(col::Length, 1), QStringLiteral("8"));
    EXPECT_FALSE(model()->flags(model()->cellIndex(col::Length, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model()->data(model()->cellIndex(col::ReadWrite, 1)), QStringLiteral("Read/Write"));

    choose(col::ReadWrite, 1, QStringLiteral("Read Only"));
    // ByteString proposes Length 10 and leaves it editable, while an R/W already chosen as Read
    // Only is kept.
    choose(col::Type, 1, QStringLiteral("ByteString"));
    EXPECT_EQ(model()->data(model()->cellIndex(col::Length, 1)), QStringLiteral("10"));
    EXPECT_TRUE(model()->flags(model()->cellIndex(col::Length, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(grid().text(col::ReadWrite, 1), QStringLiteral("Read Only")) << "a chosen R/W stays";

    choose(col::NodeType, 2, QStringLiteral("String"));
    EXPECT_EQ(grid().text(col::NodeType, 2), QStringLiteral("String"));
    EXPECT_EQ(grid().text(col::ReadWrite, 2), QString()) << "other drop-downs only store the choice";
}

TEST_F(OPC_UA_Window, OkSavesWhatWasLoadedAndEditedCancelWritesNothing)
{
    // The file exists before show(), so opening loads it without any message.
    testing::writeFile(file(), Two_Variables);
    window.show();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(grid().text(col::Name, 1), QStringLiteral("T1"));
    EXPECT_EQ(grid().text(col::StartBit, 2), QStringLiteral("3"));
    edit(col::Mnemonic, 2, QStringLiteral("second"));
    // Cancel drops the edited Mnemonic and leaves the file byte for byte as written.
    click("Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFile(file()), Two_Variables);

    window.show();
    EXPECT_EQ(grid().text(col::Mnemonic, 2), QString()) << "each opening starts from the file";
    edit(col::Mnemonic, 2, QStringLiteral("second"));
    // The engineer ticks Swap All of row 2 with the mouse.
    const QRect box = view()->visualRect(model()->cellIndex(col::SwapAll, 2));
    // The check box is drawn centred, so a click at the cell's centre toggles it.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, box.center());
    click("Btn_OK");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    // The expected file is the original with row 2's SwapAll and Mnemonic changed. The pattern
    // matches only row 2, because row 1's Mnemonic is first, so replace() touches nothing else.
    QByteArray saved = Two_Variables;
    saved.replace("SwapAll=\"N\" Mnemonic=\"\"", "SwapAll=\"Y\" Mnemonic=\"second\"");
    EXPECT_EQ(readFile(file()), saved);
}

TEST_F(OPC_UA_Window, AFailedCheckOrSaveKeepsTheWindowOpen)
{
    testing::writeFile(file(), Two_Variables);
    window.show();
    // 2000 is rejected here and 1999 passes below; on a failed check the window stays open and the
    // file is untouched.
    edit(col::Position, 1, QStringLiteral("2000"));
    click("Btn_OK");
    EXPECT_EQ(messages.shown, std::vector<ShownMessage>({{ShownMessage::Kind::Error,
                                                           QStringLiteral("Error row 1!! Position Must be Between 0 and 2000")}}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(readFile(file()), Two_Variables);

    messages.clear();
    edit(col::Position, 1, QStringLiteral("1999"));
    // A path in a folder that does not exist makes the save fail after the row check passes. The
    // error names the path and the window stays open.
    comon().OPC_UA_Server_File = ws.path(QStringLiteral("gone/OPC_UA_Server.xml"));
    click("Btn_OK");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("gone/OPC_UA_Server.xml")));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OPC_UA_Window, AnOversizedFileWarnsAndABrokenOneEndsTheOpening)
{
    // 251 rows, one more than the grid holds. The extra row is reported as not loaded, and rows 1
    // to 250 are kept with V250 last.
    QByteArray rows;
    for (int i = 1; i <= 251; ++i)
        rows += QStringLiteral("<row NodeType=\"Numeric\" Type=\"Byte\" Name=\"V%1\"/>").arg(i).toUtf8();
    testing::writeFile(file(), "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows
                                   + "</OPC_UA_Server_Variables></OPC_UA_Server>");
    window.show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Warning);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("not loaded")));
    EXPECT_EQ(grid().text(col::Name, 250), QStringLiteral("V250"));
    // Closes the window so the next show() opens it afresh.
    window.reject();

    messages.clear();
    // An unclosed document cannot be parsed, so the opening shows an error and ends.
    testing::writeFile(file(), "<OPC_UA_Server><OPC_UA_Server_Variables>");
    window.show();
    // The window is checked only after queued events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_FALSE(window.isVisible());
    // A failed opening leaves the file as it was.
    EXPECT_EQ(readFile(file()), QByteArray("<OPC_UA_Server><OPC_UA_Server_Variables>"));
}

TEST_F(OPC_UA_Window, RowCommandsActOnTheCurrentRow)
{
    testing::writeFile(file(), Two_Variables);
    window.show();
    // A click in the N column of grid row 1 selects model row 0.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(model()->cellIndex(0, 1)).center());
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(0, {}));

    // Scripts the answers to the delete question. The first No keeps row 1; the second Yes removes
    // it and moves the Boolean row up. The same question is asked both times.
    messages.answer({false});
    click("Btn_DelRow");
    EXPECT_EQ(grid().text(col::Name, 1), QStringLiteral("T1"));
    messages.answer({true});
    click("Btn_DelRow");
    EXPECT_EQ(model()->data(model()->cellIndex(col::Type, 1)), QStringLiteral("Boolean"));
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Are you sure to delete the Row number 1")));

    messages.clear();
    click("Btn_PasteRow");
    EXPECT_EQ(messages.texts(), QStringList{Text(1102)}) << "nothing copied since the opening";
    click("Btn_CopyRow");  // row 1: the Boolean at 20
    // Row 3 is empty. Insert puts a new row there, enabled like any empty row, and Paste fills it
    // from the copied row.
    view()->setCurrentCell(col::Name, 3);
    click("Btn_InsRow");
    EXPECT_EQ(model()->data(model()->cellIndex(col::Enable, 3), Qt::CheckStateRole), Qt::Checked);
    click("Btn_PasteRow");
    EXPECT_EQ(model()->data(model()->cellIndex(col::Position, 3)), QStringLiteral("20"));
    EXPECT_EQ(grid().text(col::StartBit, 3), QStringLiteral("3"));
    // Pasting a Boolean row leaves its Length locked, as choosing that type does.
    EXPECT_FALSE(model()->flags(model()->cellIndex(col::Length, 3)) & Qt::ItemIsEditable);
    // Copy, and Insert and Paste with something copied, add no message; only the earlier complaint
    // is there.
    EXPECT_EQ(messages.texts(), QStringList{Text(1102)});
}

TEST_F(OPC_UA_Window, EnterAndHeaderDoubleClicksKeepTheirPlainBehaviour)
{
    // Both options are switched on to show that this window ignores them: Enter neither jumps nor
    // presses a button, and Name keeps its width after header double-clicks.
    comon().enable_jump_field_tables = true;
    comon().Double_Click_Auto_Size = true;
    window.show();
    view()->setCurrentCell(col::Mnemonic, 250);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(view()->currentGridRow(), 250);
    EXPECT_EQ(view()->currentGridColumn(), col::Mnemonic);
    EXPECT_TRUE(window.isVisible()) << "Enter presses no button";

    view()->setCurrentCell(col::Position, 1);
    view()->edit(model()->cellIndex(col::Position, 1));
    auto* editor = view()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits as it closes
    EXPECT_EQ(grid().text(col::Position, 1), QStringLiteral("12"));
    EXPECT_EQ(view()->currentGridColumn(), col::Position) << "no jump to the next cell";

    QHeaderView* header = view()->horizontalHeader();
    // One double-click inside the Name section and one on the boundary just left of Mnemonic; Name
    // must keep its 200 pixels.
    const QPoint name(header->sectionViewportPosition(col::Name) + 100, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, name);
    const QPoint handle(header->sectionViewportPosition(col::Mnemonic) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, handle);
    EXPECT_EQ(view()->columnWidth(col::Name), 200);
}

TEST_F(OPC_UA_Window, TheSavedVariablesBuildABank3EntryPerEnabledRow)
{
    window.show();
    // Fills one row the way an engineer would, drop-downs first so their side effects take place,
    // then Position.
    const auto fillRow = [&](int r, const char* nodeType, const char* type, const char* position) {
        choose(col::NodeType, r, QLatin1String(nodeType));
        choose(col::Type, r, QLatin1String(type));
        edit(col::Position, r, QLatin1String(position));
    };
    // Clicks the centre of a check box cell, toggling it.
    const auto tick = [&](int c, int r) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(model()->cellIndex(c, r)).center());
    };
    fillRow(1, "Numeric", "Int16", "10");
    edit(col::Name, 1, QStringLiteral("T1"));
    tick(col::Swap, 1);
    fillRow(2, "String", "Boolean", "20");
    choose(col::StartBit, 2, QStringLiteral("3"));
    choose(col::ReadWrite, 2, QStringLiteral("Read Only"));
    fillRow(3, "Numeric", "Double", "30");
    edit(col::Name, 3, QStringLiteral("off"));
    // Row 3 starts enabled, so this click disables it and the bank below has no entry for it.
    tick(col::Enable, 3);
    fillRow(4, "Numeric", "String", "40");
    edit(col::Length, 4, QStringLiteral("32"));
    edit(col::Name, 4, QStringLiteral("S"));
    tick(col::SwapWord, 4);
    tick(col::SwapAll, 4);
    click("Btn_OK");
    // On failure, prints every message shown, which tells why OK did not accept.
    ASSERT_EQ(window.result(), QDialog::Accepted) << messages.texts().join(QLatin1Char('\n')).toStdString();

    const Bank_Images images = Build_Bank_Images(Project_Files::Of(comon()));
    QByteArray want;
    // The expected bank is little-endian: u16 writes the low byte first and u32 the low half
    // first.
    const auto u16 = [&want](std::uint16_t v) { want.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](std::uint32_t v) { u16(std::uint16_t(v & 0xFFFF)); u16(std::uint16_t(v >> 16)); };
    // The header takes 16 bytes (2+2+4+4+4) and each of the three entries 16, so the lone zero
    // byte after them sits at 0xB0000 + 64. It also serves as the empty name of row 2.
    const std::uint32_t empty = 0xB0000 + 16 + 3 * 16;  // the zero byte after the entries
    // The count 3 is the number of enabled rows. The first entry sits at 0xB0010, just past the
    // header, followed by the address of the zero byte.
    u16(4840); u16(3); u32(0xB0010); u32(empty); u32(10);
    // Each entry holds the type code, position, length, start bit, flags and the address of its
    // name.
    u32(3); u16(10); u16(2); u16(0); u16(0x11); u32(empty + 1);   // Int16, writable, Swap, "T1"
    u32(0); u16(20); u16(1); u16(3); u16(0x00); u32(empty);       // Boolean bit 3, read only, no name
    u32(11); u16(40); u16(32); u16(0); u16(0x61); u32(empty + 4); // String of 32, Swap Word and All, "S"
    // Names follow the zero byte, each with its terminator: T1 at empty + 1 takes three bytes, so
    // S lands at empty + 4.
    want.append('\0').append("T1", 3).append("S", 2);
    // Compared as spaced hex, so a mismatch shows which byte differs.
    EXPECT_EQ(images.bank[2].toHex(' '), want.toHex(' '));
}

} // namespace
} // namespace qs480
