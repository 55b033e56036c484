/*
 * Edits the OPC UA server variable list as one Grid, ASG, whose drop-down choices are the const
 * lists built in the constructor. Its Length column follows the chosen Type through VarSetLength,
 * which Load, ASGComboChange and Paste_Row all call. Load resets the grid, then fills rows from
 * the XML file. Each row's Type defaults are applied before its Length and ReadWrite are read, so
 * file values override the defaults while the type's lock stays. Saving writes rows up to
 * List_End, the first blank Node Type, while Controllo_dati scans every grid row. Copy_Row sets
 * Do_Copy, which Paste_Row passes on and Load clears.
 */
#include "editors/UOPC_UA_Server_Access.h"

#include <string_view>

#include <pugixml.hpp>

#include "editors/Var_Types.h"
#include "shell/AtomicFile.h"
#include "shell/IntText.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "text/ULanguage.h"

namespace qs480 {

namespace {

namespace col = opc_ua_col;
namespace xml = opc_ua_xml;

// Shared by the RWType choices and the VarSetLength default, so the default is always one of the
// drop-down choices.
const QString Read_Write = QStringLiteral("Read/Write");

// The four check-box columns; Reset checks only Enable among them.
constexpr int Check_Columns[] = {col::Enable, col::Swap, col::SwapWord, col::SwapAll};

// The Start Bit choices "0" to "7".
QStringList startBits()
{
    QStringList bits;
    for (int b = 0; b <= 7; ++b)
        bits << QString::number(b);
    return bits;
}

// Defaults to a plain text column without choices.
void setColumn(Grid& g, int c, int width, Rgb colour, EditorKind kind = EditorKind::Text,
               const QStringList& choices = {})
{
    GridColumn& column = g.column(c);
    column.width = width;
    column.colour = colour;
    column.kind = kind;
    column.choices = choices;
}

QString attributeText(pugi::xml_node row, const char* name)
{
    return xmlText(row.attribute(name).value());
}

// Enable: only "N" clears the box; Swap boxes: only a value other than "N" sets it.
bool enableFlag(pugi::xml_node row)
{
    // A row without an Enable attribute loads enabled. The test is case-sensitive, so "n" or an
    // empty value also counts as enabled.
    const pugi::xml_attribute a = row.attribute(xml::Enable);
    return !a || std::string_view(a.value()) != "N";
}

bool swapFlag(pugi::xml_node row, const char* name)
{
    const pugi::xml_attribute a = row.attribute(name);
    // A missing Swap attribute leaves the box cleared, unlike Enable.
    return a && std::string_view(a.value()) != "N";
}

void loadRow(OPC_UA_Server_Table& table, pugi::xml_node n, int r)
{
    Grid& g = table.ASG;
    g.cell(col::Enable, r).checked = enableFlag(n);
    g.setText(col::NodeType, r, attributeText(n, xml::NodeType));
    g.setText(col::Type, r, attributeText(n, xml::Type));
    // Runs before Length and ReadWrite are read, so the file's values replace the defaults just
    // set, while the read-only lock from the type stays.
    table.VarSetLength(r, g.text(col::Type, r));
    g.setText(col::Position, r, attributeText(n, xml::Position));
    g.setText(col::StartBit, r, attributeText(n, xml::StartBit));
    g.setText(col::Length, r, attributeText(n, xml::Length));
    g.setText(col::Name, r, attributeText(n, xml::Name));
    g.setText(col::ReadWrite, r, attributeText(n, xml::ReadWrite));
    g.setText(col::Mnemonic, r, attributeText(n, xml::Mnemonic));
    g.cell(col::Swap, r).checked = swapFlag(n, xml::Swap);
    g.cell(col::SwapWord, r).checked = swapFlag(n, xml::SwapWord);
    g.cell(col::SwapAll, r).checked = swapFlag(n, xml::SwapAll);
}

void appendAttribute(pugi::xml_node row, const char* name, const QString& value)
{
    row.append_attribute(name).set_value(value.toUtf8().constData());
}

void appendFlag(pugi::xml_node row, const char* name, bool set)
{
    // Saved "Y" reloads as checked under both enableFlag and swapFlag, and "N" as cleared, so
    // flags round-trip.
    row.append_attribute(name).set_value(set ? "Y" : "N");
}

void saveRow(const Grid& g, pugi::xml_node list, int r)
{
    // Attributes are written in opc_ua_xml order, with Mnemonic last, unlike the grid; loading
    // reads by name, so the order does not affect reloading.
    pugi::xml_node row = list.append_child(xml::Row);
    appendFlag(row, xml::Enable, g.cell(col::Enable, r).checked);
    appendAttribute(row, xml::NodeType, g.text(col::NodeType, r));
    appendAttribute(row, xml::Type, g.text(col::Type, r));
    appendAttribute(row, xml::Position, g.text(col::Position, r));
    appendAttribute(row, xml::StartBit, g.text(col::StartBit, r));
    appendAttribute(row, xml::Length, g.text(col::Length, r));
    appendAttribute(row, xml::Name, g.text(col::Name, r));
    appendAttribute(row, xml::ReadWrite, g.text(col::ReadWrite, r));
    appendFlag(row, xml::Swap, g.cell(col::Swap, r).checked);
    appendFlag(row, xml::SwapWord, g.cell(col::SwapWord, r).checked);
    appendFlag(row, xml::SwapAll, g.cell(col::SwapAll, r).checked);
    appendAttribute(row, xml::Mnemonic, g.text(col::Mnemonic, r));
}

} // namespace

QString OPC_UA_Not_Loaded_Warning(const OPC_UA_Load_Result& result)
{
    // An empty string means nothing was dropped.
    if (result.notLoaded <= 0)
        return {};
    return QStringLiteral("The file holds %1 more variables than the %2 of the table; they were not loaded.")
        .arg(result.notLoaded)
        .arg(Max_OPC_UA_Variables);
}

// The const choice lists are members initialised here, so they exist before the body hands them to
// setColumn.
OPC_UA_Server_Table::OPC_UA_Server_Table()
    : ASG(Max_OPC_UA_Variables + 1, col::Count)
    , NodeType{QStringLiteral("Numeric"), QStringLiteral("String")}
    , VarType(OPC_UA_Type_Names())
    , StartBitType(startBits())
    , RWType{QStringLiteral("Read Only"), Read_Write}
{
    setColumn(ASG, col::Enable, 50, 0xFFD8B0);
    setColumn(ASG, col::NodeType, 120, 0xE0FAFE, EditorKind::DropDown, NodeType);
    setColumn(ASG, col::Type, 120, 0xE0FAFE, EditorKind::DropDown, VarType);
    setColumn(ASG, col::Position, 70, 0xA8FFA8);
    setColumn(ASG, col::StartBit, 70, 0xA8FFA8, EditorKind::DropDown, StartBitType);
    setColumn(ASG, col::Length, 70, 0xA8FFA8);
    setColumn(ASG, col::Name, 200, 0xFCD6F4);
    setColumn(ASG, col::ReadWrite, 70, 0xFCD6F4, EditorKind::DropDown, RWType);
    setColumn(ASG, col::Swap, 70, 0xFFFFA8);
    setColumn(ASG, col::SwapWord, 70, 0xFFFFA8);
    setColumn(ASG, col::SwapAll, 70, 0xFFFFA8);
    setColumn(ASG, col::Mnemonic, 200, 0xFFFFFF);
    // Check boxes are added before Reset, which sets their initial checked state.
    for (int c : Check_Columns)
        ASG.addCheckBoxes(c, false);
    Reset();
    Set_Lang();
}

void OPC_UA_Server_Table::Set_Lang()
{
    // Pairs each column with its header text id; column 0 is the numbering column.
    const struct { int column; int text; } headers[] = {
        {0, 4514},                {col::Enable, 4515},   {col::NodeType, 4539}, {col::Type, 4516},
        {col::Position, 4517},    {col::StartBit, 4531}, {col::Length, 4518},   {col::Name, 4519},
        {col::ReadWrite, 4529},   {col::Swap, 4532},     {col::SwapWord, 4533}, {col::SwapAll, 4534},
        {col::Mnemonic, 4520},
    };
    for (const auto& h : headers)
        ASG.column(h.column).header = Text(h.text);
}

// Clears readOnly because VarSetLength locks Length cells of fixed-size types. Without this, a
// reset or reloaded table would keep locks from earlier rows.
void OPC_UA_Server_Table::Reset()
{
    ASG.numberRows();
    ASG.clearTexts();
    for (int r = 1; r <= ASG.lastRow(); ++r) {
        for (int c = 1; c <= ASG.lastColumn(); ++c)
            ASG.cell(c, r).readOnly = false;
        for (int c : Check_Columns)
            ASG.cell(c, r).checked = c == col::Enable;
    }
}

int OPC_UA_Server_Table::List_End() const
{
    int r = 0;
    while (r < ASG.lastRow() && !ASG.text(col::NodeType, r + 1).trimmed().isEmpty())
        ++r;
    return r;
}

// Int64 gives Length "8" locked, and String gives "10" editable. A name not found leaves Length
// and its lock untouched, but the R/W default still applies.
void OPC_UA_Server_Table::VarSetLength(int row, QStringView typeName)
{
    if (!ASG.isDataRow(row))
        return;
    if (const auto length = OPC_UA_Length_Default(typeName)) {
        ASG.setText(col::Length, row, length->length);
        ASG.cell(col::Length, row).readOnly = !length->editable;
    }
    if (ASG.text(col::ReadWrite, row).isEmpty())
        ASG.setText(col::ReadWrite, row, Read_Write);
}

void OPC_UA_Server_Table::ASGComboChange(int column, int row)
{
    // Choices in other drop-down columns change nothing here.
    if (column == col::Type && ASG.isDataRow(row))
        VarSetLength(row, ASG.text(col::Type, row));
}

OPC_UA_Load_Result OPC_UA_Server_Table::Load(const QString& path)
{
    Reset();
    Do_Copy = false;
    OPC_UA_Load_Result result;
    pugi::xml_document doc;
    result.fileFound = loadXmlFile(doc, path);
    if (!result.fileFound)
        return result;
    // A root without the Variables element gives a null node, so the loop runs zero times.
    const pugi::xml_node list = firstNodeRoot(doc).child(xml::Variables);
    int row = 1;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // Once all rows are filled, further elements are only counted; row advances only when a
        // row is loaded.
        if (row > ASG.lastRow())
            ++result.notLoaded;
        else
            loadRow(*this, n, row++);
    }
    return result;
}

// Scans every grid row, not only up to List_End, and skips rows with a blank Type or a cleared
// Enable box. A non-numeric Position becomes -1 and fails. Position "2000" on row 3 returns text
// 4527 with 3 and then 2000 appended.
std::optional<QString> OPC_UA_Server_Table::Controllo_dati() const
{
    for (int r = 1; r <= ASG.lastRow(); ++r) {
        if (ASG.text(col::Type, r).trimmed().isEmpty() || !ASG.cell(col::Enable, r).checked)
            continue;
        const int position = toInt32(ASG.text(col::Position, r), -1);
        if (position < 0 || position >= OPC_UA_Position_Limit)
            return withNumber(withNumber(Text(4527), r), OPC_UA_Position_Limit);
    }
    return std::nullopt;
}

QByteArray OPC_UA_Server_Table::File_Bytes() const
{
    pugi::xml_document doc;
    // The Variables element is written even when the list is empty.
    const pugi::xml_node list = startProjectDocument(doc, xml::Root).append_child(xml::Variables);
    const int end = List_End();
    for (int r = 1; r <= end; ++r)
        saveRow(ASG, list, r);
    return xmlBytes(doc);
}

void OPC_UA_Server_Table::Save(const QString& path) const
{
    writeFileAtomically(path, File_Bytes());
}

bool OPC_UA_Server_Table::Delete_Row(int row, Messages& messages)
{
    // The row is validated before asking, so an invalid row never prompts.
    if (!ASG.isDataRow(row) || !messages.confirm(withNumber(Text(4528), row)))
        return false;
    Grid_Delete_Row(row, ASG, true);
    return true;
}

void OPC_UA_Server_Table::Insert_Row(int row)
{
    Grid_Insert_Row(row, ASG, true);
}

void OPC_UA_Server_Table::Copy_Row(int row)
{
    // An invalid row leaves Do_Copy and the copied data unchanged.
    if (!ASG.isDataRow(row))
        return;
    Grid_Copy_Row(ASG, row);
    Do_Copy = true;
}

bool OPC_UA_Server_Table::Paste_Row(int row, Messages& messages)
{
    if (!Grid_Paste_Row(ASG, row, Do_Copy, messages))
        return false;
    // The pasted Type sets the Length default with its lock (read-only flags are not
    // pasted) and fills an empty R/W, as choosing the type does.
    VarSetLength(row, ASG.text(col::Type, row));
    return true;
}

} // namespace qs480
