/*
 * Edits the EtherCAT group lists of both directions as two Grid tables with the same layout. Every
 * per-direction call takes a Group_Direction that picks the table through table(). Load resets
 * both tables and fills them from the XML file, counting element rows that do not fit.
 * Controllo_dati and File_Bytes both stop at List_End, the row before the first blank Group Name,
 * so rows after such a gap are neither checked nor saved. Copy_Row sets the flag of its own
 * direction and clears the other, so a copy pastes only into the table it came from; Load clears
 * both flags.
 */
#include "editors/UEtherCATSlave_Group.h"

#include <pugixml.hpp>

#include "shell/AtomicFile.h"
#include "shell/IntText.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "text/ULanguage.h"

namespace qs480 {

namespace {

constexpr int Group_Columns = 4;  // numbering, Group Name, Num Variables, Mnemonic

// Called once per table from the constructor; column 0 gets no width or colour here because
// numberRows fills it with row numbers.
void initTable(Grid& g)
{
    g.column(Col_Group_Name).width = 300;
    g.column(Col_Group_Name).colour = 0xE0FAFE;
    g.column(Col_Num_Variables).width = 100;
    g.column(Col_Num_Variables).colour = 0xA8FFA8;
    g.column(Col_Mnemonic).width = 300;
    g.numberRows();
}

// Takes text ids, so both directions share one layout but show their own headers.
void setHeaders(Grid& g, int n, int name, int num, int mnemonic)
{
    g.column(0).header = Text(n);
    g.column(Col_Group_Name).header = Text(name);
    g.column(Col_Num_Variables).header = Text(num);
    g.column(Col_Mnemonic).header = Text(mnemonic);
}

// Fills `g` from the children of `list`; returns how many rows did not fit.
int loadList(pugi::xml_node list, Grid& g)
{
    // Data rows start at 1; row only advances when an element is actually placed.
    int row = 1;
    int notLoaded = 0;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        // Text, comment and other non-element children neither fill a row nor count as not loaded;
        // element names are not checked, so any element child counts.
        if (n.type() != pugi::node_element)
            continue;
        // Once the grid is full, each further element only raises the count: 18 elements in a
        // 16-row table fill rows 1 to 16 and return 2.
        if (row > g.lastRow()) {
            ++notLoaded;
            continue;
        }
        // A missing attribute yields pugixml's empty value, so that cell gets no data.
        g.setText(Col_Group_Name, row, xmlText(n.attribute(group_xml::Group_Name).value()));
        g.setText(Col_Num_Variables, row, xmlText(n.attribute(group_xml::Num_Variables).value()));
        g.setText(Col_Mnemonic, row, xmlText(n.attribute(group_xml::Mnemonic).value()));
        ++row;
    }
    return notLoaded;
}

// Each Num Variables in rows 1 to end must parse to 1..Max_Group_Variables, where a non-number
// becomes -1 and fails. The first bad row returns text 5325, the row number and rowText. The sum
// is checked only after every row passes: two groups of 200 pass singly, but 400 > 256 returns
// totalText.
std::optional<QString> checkList(const Grid& g, int end, int rowText, int totalText)
{
    int total = 0;
    for (int r = 1; r <= end; ++r) {
        const int n = toInt32(g.text(Col_Num_Variables, r), -1);
        if (n < 1 || n > Max_Group_Variables)
            return Text(5325) + QString::number(r) + Text(rowText);
        total += n;
    }
    if (total > Max_Group_Variables)
        return Text(totalText);
    return std::nullopt;
}

// The list element is appended even when end is 0, so an empty direction still writes its element.
// Every row writes all three attributes, empty cells included.
void saveList(pugi::xml_node root, const char* name, const Grid& g, int end)
{
    pugi::xml_node list = root.append_child(name);
    for (int r = 1; r <= end; ++r) {
        pugi::xml_node row = list.append_child(group_xml::Row);
        row.append_attribute(group_xml::Group_Name).set_value(g.text(Col_Group_Name, r).toUtf8().constData());
        row.append_attribute(group_xml::Num_Variables).set_value(g.text(Col_Num_Variables, r).toUtf8().constData());
        row.append_attribute(group_xml::Mnemonic).set_value(g.text(Col_Mnemonic, r).toUtf8().constData());
    }
}

} // namespace

// Returns an empty string when both counts are zero; otherwise one line per direction that dropped
// rows, joined by newlines.
QString Group_Not_Loaded_Warning(const Group_Load_Result& result)
{
    QStringList lines;
    const auto line = [&lines](const char* direction, int count) {
        if (count > 0)
            lines << QStringLiteral("%1: the file holds %2 more groups than the %3 of the table; they were not loaded.")
                         .arg(QLatin1String(direction))
                         .arg(count)
                         .arg(Max_Groups);
    };
    line("[Slave to Master]", result.notLoadedStoM);
    line("[Master to Slave]", result.notLoadedMtoS);
    return lines.join(QLatin1Char('\n'));
}

// Max_Groups + 1 rows give row 0 plus data rows 1 to Max_Groups.
EtherCATSlave_Group_Tables::EtherCATSlave_Group_Tables()
    : ACG_Group_StoM(Max_Groups + 1, Group_Columns)
    , ACG_Group_MtoS(Max_Groups + 1, Group_Columns)
{
    initTable(ACG_Group_StoM);
    initTable(ACG_Group_MtoS);
    // Headers are set after initTable so they land on columns already configured.
    Set_Lang();
}

void EtherCATSlave_Group_Tables::Set_Lang()
{
    setHeaders(ACG_Group_StoM, 5316, 5317, 5323, 5318);
    setHeaders(ACG_Group_MtoS, 5319, 5320, 5324, 5321);
}

void EtherCATSlave_Group_Tables::Reset()
{
    for (Grid* g : {&ACG_Group_StoM, &ACG_Group_MtoS}) {
        g->numberRows();
        g->clearTexts();
    }
}

// Counts forward while the next row's trimmed Group Name is non-empty. Names in rows 1 and 2, a
// blank row 3 and a name in row 4 give 2.
int EtherCATSlave_Group_Tables::List_End(Group_Direction d) const
{
    const Grid& g = table(d);
    int r = 0;
    // The r < lastRow test keeps r + 1 inside the grid when every row is filled.
    while (r < g.lastRow() && !g.text(Col_Group_Name, r + 1).trimmed().isEmpty())
        ++r;
    return r;
}

Group_Load_Result EtherCATSlave_Group_Tables::Load(const QString& path)
{
    Reset();
    // The flags are cleared before reading, so they are already cleared if loading throws or the
    // file is missing.
    Do_Copy_StM = false;
    Do_Copy_MtS = false;
    Group_Load_Result result;
    pugi::xml_document doc;
    // When the file is not found, both tables stay reset and both counts stay 0.
    result.fileFound = loadXmlFile(doc, path);
    if (!result.fileFound)
        return result;
    const pugi::xml_node root = firstNodeRoot(doc);
    // A missing direction element gives a null pugixml node, whose first_child is null, so that
    // table stays empty.
    result.notLoadedStoM = loadList(root.child(group_xml::Slave_to_Master), ACG_Group_StoM);
    result.notLoadedMtoS = loadList(root.child(group_xml::Master_to_Slave), ACG_Group_MtoS);
    return result;
}

std::optional<QString> EtherCATSlave_Group_Tables::Controllo_dati() const
{
    // Slave to Master is checked first; its error is returned without checking Master to Slave.
    if (auto error = checkList(ACG_Group_StoM, List_End(Group_Direction::StoM), 5326, 5327))
        return error;
    return checkList(ACG_Group_MtoS, List_End(Group_Direction::MtoS), 5328, 5329);
}

QByteArray EtherCATSlave_Group_Tables::File_Bytes() const
{
    pugi::xml_document doc;
    const pugi::xml_node root = startProjectDocument(doc, group_xml::Root);
    saveList(root, group_xml::Slave_to_Master, ACG_Group_StoM, List_End(Group_Direction::StoM));
    saveList(root, group_xml::Master_to_Slave, ACG_Group_MtoS, List_End(Group_Direction::MtoS));
    return xmlBytes(doc);
}

void EtherCATSlave_Group_Tables::Save(const QString& path) const
{
    writeFileAtomically(path, File_Bytes());
}

bool EtherCATSlave_Group_Tables::Delete_Row(Group_Direction d, int row, Messages& messages)
{
    // The row is validated before asking, so an invalid row never prompts.
    if (!table(d).isDataRow(row) || !messages.confirm(withNumber(Text(5322), row)))
        return false;
    Column_Grid_Delete_Row(row, table(d));
    return true;
}

void EtherCATSlave_Group_Tables::Insert_Row(Group_Direction d, int row)
{
    Column_Grid_Insert_Row(row, table(d), false);
}

void EtherCATSlave_Group_Tables::Copy_Row(Group_Direction d, int row)
{
    Column_Grid_Copy_Row(table(d), row);
    // Copying in one direction clears the other direction's flag.
    Do_Copy_StM = d == Group_Direction::StoM;
    Do_Copy_MtS = d == Group_Direction::MtoS;
}

bool EtherCATSlave_Group_Tables::Paste_Row(Group_Direction d, int row, Messages& messages)
{
    const bool copyDone = d == Group_Direction::StoM ? Do_Copy_StM : Do_Copy_MtS;
    return Column_Grid_Paste_Row(table(d), row, copyDone, messages);
}

} // namespace qs480
