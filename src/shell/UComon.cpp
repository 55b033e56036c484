/*
 * Holds the process-wide Comon and the steps that fill it at start and persist it. Start_Up runs
 * Init_Workspace, Load_Setting, the language load and Reopen_Project in that order: Reopen_Project
 * needs Projects_Dir from the first step and Project_Name from the second, and the language load
 * reads Language_Dir and Current_Language. Load_Setting and Save_Setting use the same
 * root/group/leaf element names, so what one writes the other reads. Set_Files derives the four
 * project file paths from Project_Dir and must follow each change of it.
 */
#include "shell/UComon.h"

#include <QDir>
#include <QFileInfo>

#include "shell/IntText.h"
#include "shell/ProjectXml.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

// Element names of the settings file.
constexpr const char* Conf_Settings = "Conf_Settings";
constexpr const char* Last_Proj = "lastproj";
constexpr const char* Project_Name_Element = "projectname";
constexpr const char* Last_Ip = "lastipadd";
constexpr const char* Ip_Address = "ipaddress";
constexpr const char* Last_Lang = "lastlang";
constexpr const char* Language = "language";
constexpr const char* Last_Internet = "lastinternet";
constexpr const char* Enable_Internet = "enable_internet";
constexpr const char* Enable_Update = "enable_update";
constexpr const char* Enable_Jump = "enable_jump_field_tables";
constexpr const char* Double_Click = "Double_Click_Auto_Size";

// Text of root/group/leaf, or `fallback` when any element on the path is missing.
QString leafText(pugi::xml_node root, const char* group, const char* leaf, const QString& fallback)
{
    // child() on a null node gives a null node, so a missing root, group or leaf ends in the
    // fallback, while a present but empty leaf gives an empty string.
    const pugi::xml_node node = root.child(group).child(leaf);
    return node ? xmlText(node.text().get()) : fallback;
}

bool leafFlag(pugi::xml_node group, const char* leaf)
{
    const pugi::xml_node node = group.child(leaf);
    // Only the exact text "1" sets a flag; a missing leaf, "0", " 1" or "true" all give false.
    return node && isFlagOne(node.text().get());
}

void addLeaf(pugi::xml_node parent, const char* name, const QString& value)
{
    appendTextElement(parent, name, value);
}

} // namespace

Comon& comon()
{
    // A function-local static is built on the first call and then shared by every caller.
    static Comon instance;
    return instance;
}

QString pathJoin(const QString& dir, const QString& name)
{
    // No separator is checked or removed; an empty name gives dir plus one separator, which
    // Active_Project_Folder relies on.
    return dir + QDir::separator() + name;
}

void Init_Workspace(Comon& c, const QString& programDir)
{
    c.Program_Dir = programDir;
    c.Master_Dir = pathJoin(programDir, QStringLiteral("MASTER"));
    c.Projects_Dir = pathJoin(programDir, QStringLiteral("PROJECTS"));
    c.Language_Dir = pathJoin(programDir, QStringLiteral("LANGUAGE"));
    // mkdir makes one level only, so programDir must already exist; a failure is ignored here.
    for (const QString& dir : {c.Master_Dir, c.Projects_Dir, c.Language_Dir}) {
        if (!QFileInfo(dir).isDir())
            QDir().mkdir(dir);
    }
}

bool Is_Safe_Project_Name(const QString& name)
{
    // Only the whole names "." and ".." are refused: "a..b" passes, "A/B" does not.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar ch : name) {
        // Codes below 0x20 include NUL, tab and newline.
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    }
    return true;
}

void Set_Files(Comon& c)
{
    // With no project open, Project_Dir is empty and each path is just the separator and the file
    // name.
    c.ParGen_File = pathJoin(c.Project_Dir, QStringLiteral("ParGen.xml"));
    c.EtherCAT_Slave_File = pathJoin(c.Project_Dir, QStringLiteral("EtherCAT_Slave.xml"));
    c.EtherCAT_Slave_Group_File = pathJoin(c.Project_Dir, QStringLiteral("EtherCAT_Slave_Group.xml"));
    c.OPC_UA_Server_File = pathJoin(c.Project_Dir, QStringLiteral("OPC_UA_Server.xml"));
}

void Load_Setting(Comon& c)
{
    // The defaults are set first, so a missing file or any missing item keeps them; clearing
    // Project_Dir leaves no project open until Reopen_Project.
    c.Project_Name.clear();
    c.Project_Dir.clear();
    c.Read_Back = true;
    c.Device_IP = Default_Device_IP;
    c.Current_Language = QStringLiteral("English");
    c.enable_internet = c.enable_update = c.enable_jump_field_tables = c.Double_Click_Auto_Size = false;

    pugi::xml_document doc;
    bool loaded = false;
    try {
        loaded = loadXmlFile(doc, c.settingsFile());
    } catch (const XmlError&) {
        // Only XmlError is caught here; any other exception leaves the function.
        loaded = false;  // a damaged settings file counts as missing
    }
    if (loaded) {
        // firstNodeRoot gives a null node when the first node is not an element, and then every
        // item takes its fallback.
        const pugi::xml_node root = firstNodeRoot(doc);
        c.Project_Name = leafText(root, Last_Proj, Project_Name_Element, QString());
        c.Device_IP = leafText(root, Last_Ip, Ip_Address, Default_Device_IP);
        c.Current_Language = leafText(root, Last_Lang, Language, QStringLiteral("English"));
        const pugi::xml_node flags = root.child(Last_Internet);
        c.enable_internet = leafFlag(flags, Enable_Internet);
        c.enable_update = leafFlag(flags, Enable_Update);
        c.enable_jump_field_tables = leafFlag(flags, Enable_Jump);
        c.Double_Click_Auto_Size = leafFlag(flags, Double_Click);
    }
}

void Reopen_Project(Comon& c)
{
    const QString dir = pathJoin(c.Projects_Dir, c.Project_Name);
    // Project_Name keeps the remembered name even when the folder is gone or the name is unsafe,
    // so Save_Setting writes it back.
    c.Project_Dir = Is_Safe_Project_Name(c.Project_Name) && QFileInfo(dir).isDir() ? dir : QString();
    Set_Files(c);
}

void Start_Up(Comon& c, TextTable& table, const QString& programDir)
{
    Init_Workspace(c, programDir);
    Load_Setting(c);
    Load_Language(table, c.Language_Dir, c.Current_Language);
    Reopen_Project(c);
    // The row clipboard holds data for the current run only and starts empty.
    c.Row_Clipboard.clear();
    c.Row_Clipboard_Checks.clear();
}

void Save_Setting(const Comon& c)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(Conf_Settings);
    addLeaf(root.append_child(Last_Proj), Project_Name_Element, c.Project_Name);
    addLeaf(root.append_child(Last_Ip), Ip_Address, c.Device_IP);
    addLeaf(root.append_child(Last_Lang), Language, c.Current_Language);
    pugi::xml_node flags = root.append_child(Last_Internet);
    // Flags are written as "1" and "0", which leafFlag reads back exactly.
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    addLeaf(flags, Enable_Internet, flag(c.enable_internet));
    addLeaf(flags, Enable_Update, flag(c.enable_update));
    addLeaf(flags, Enable_Jump, flag(c.enable_jump_field_tables));
    addLeaf(flags, Double_Click, flag(c.Double_Click_Auto_Size));
    saveXmlFile(doc, c.settingsFile());
}

bool Split_IP_Address(const QString& text, std::array<QString, 4>& octets)
{
    // Trace "1.2.3": the third dot search fails (ok false), the third piece takes "3" and the
    // fourth is empty, so toInt32 gives -1; all four octets are written even when false is
    // returned.
    const QString s = text.trimmed();
    bool ok = true;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype end = i < 3 ? s.indexOf(QLatin1Char('.'), start) : s.size();
        if (end < 0) {
            ok = false;
            end = s.size();
        }
        octets[static_cast<std::size_t>(i)] = s.mid(start, end - start).trimmed();
        const int value = toInt32(octets[static_cast<std::size_t>(i)], -1);
        if (value < 0 || value > 255)
            ok = false;
        // min keeps start within the text, so the pieces after a missing dot come out empty.
        start = std::min(end + 1, s.size());
    }
    return ok;
}

} // namespace qs480
