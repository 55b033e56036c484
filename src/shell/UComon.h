// The application-wide state: the program's folders, the active project and the
// paths of its files, the remembered device address, the language and the four
// option flags, with the settings file "Zaroravevo.xml" that carries them from
// one run to the next.
#pragma once

#include <array>
#include <vector>

#include <QString>
#include <QStringList>

namespace qs480 {

inline const QString Window_Title = QStringLiteral("VexlinCo - Configurator QS480 - EtherCAT Slave / OPC UA Server ");
inline const QString SW_Code = QStringLiteral("QS480");
inline const QString SW_Desc = QStringLiteral("EtherCAT Slave / OPC UA Server - Converter");
inline const QString SW_Version = QStringLiteral("1.001");
inline const QString Default_Device_IP = QStringLiteral("192.168.2.205");
inline const QString Settings_File_Name = QStringLiteral("Zaroravevo.xml");

struct Comon {
    QString Program_Dir;   // folder of the executable, no trailing separator
    QString Master_Dir;
    QString Projects_Dir;
    QString Language_Dir;

    QString Project_Name;  // empty: none
    QString Project_Dir;   // empty: no project open

    QString ParGen_File;
    QString EtherCAT_Slave_File;
    QString EtherCAT_Slave_Group_File;
    QString OPC_UA_Server_File;

    QString Device_IP = Default_Device_IP;
    int Update_Option = 0;  // kept for the run only
    bool Read_Back = true;  // kept for the run only
    QString Current_Language = QStringLiteral("English");

    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    QStringList Row_Clipboard;
    std::vector<bool> Row_Clipboard_Checks;

    bool projectOpen() const { return !Project_Dir.isEmpty(); }
    QString settingsFile() const { return Program_Dir + QLatin1Char('/') + Settings_File_Name; }
};

// The one instance, owned by the process.
Comon& comon();

// Joins folder and name with the platform's separator.
QString pathJoin(const QString& dir, const QString& name);

// Sets the three sub-folders from Program_Dir and creates each one that is missing
// (a failure to create is not reported).
void Init_Workspace(Comon& c, const QString& programDir);

// A project name that stays a single folder inside PROJECTS: not empty, not "."
// or "..", and without a path separator ("/" or "\\"), NUL or other control character.
bool Is_Safe_Project_Name(const QString& name);

// Recomputes the per-project file paths from Project_Dir.
void Set_Files(Comon& c);

// Reads the settings file item by item, each with its own fallback. A missing file,
// or one that is not well-formed, gives the defaults. No project is open afterwards.
void Load_Setting(Comon& c);

// Opens the remembered project again when its folder still exists, else leaves no
// project open (Project_Name keeps the remembered name); then Set_Files.
void Reopen_Project(Comon& c);

// The start-up sequence without windows: folders, settings, language, project.
class TextTable;
void Start_Up(Comon& c, TextTable& table, const QString& programDir);

// Writes the settings file; throws FileError when it cannot be written.
void Save_Setting(const Comon& c);

// Dotted IPv4 text to four octet texts; true when there are three dots and every
// piece is an integer from 0 to 255.
bool Split_IP_Address(const QString& text, std::array<QString, 4>& octets);

} // namespace qs480
