// Where the configurator keeps its workspace (Program_Dir: the settings file,
// PROJECTS, LANGUAGE, MASTER and the updater's parameter file).
//
// Portable mode: the executable's folder, when the user can write there and it does
// not lie under an install prefix (/usr, /opt). A copy unpacked or built anywhere
// else keeps everything beside its executable.
//
// Installed mode: otherwise (a package under /usr or /opt, or a read-only folder) the
// per-user data folder $XDG_DATA_HOME/qs480, by default ~/.local/share/qs480. It is
// created at start and seeded from the executable's folder: the shipped LANGUAGE
// and MASTER files that are missing there are copied, and a link to the updater is
// placed, so that the updater runs from the installed folder and finds its parameter
// file by this same rule.
#pragma once

#include <QString>
#include <QStringList>

namespace qs480 {

enum class Workspace_Mode { Portable, Installed };

// What the decision depends on besides the executable's folder.
struct Location_Environment {
    QString home;         // $HOME
    QString xdgDataHome;  // $XDG_DATA_HOME; ignored when empty or relative
    QStringList installPrefixes{QStringLiteral("/usr"), QStringLiteral("/opt")};

    // The running process's environment.
    static Location_Environment current();
};

struct Workspace_Location {
    Workspace_Mode mode = Workspace_Mode::Portable;
    QString executableDir;  // where the shipped files are
    QString programDir;     // Program_Dir
};

// The name of the per-user folder inside the data folder, and of the updater program.
inline const QString Per_User_Folder_Name = QStringLiteral("qs480");
inline const QString Updater_Program_Name = QStringLiteral("Ethernet_Update");

// True when `dir` is one of `prefixes` or lies below one (also after resolving links).
bool isUnderPrefix(const QString& dir, const QStringList& prefixes);

// $XDG_DATA_HOME/qs480, or $HOME/.local/share/qs480 when XDG_DATA_HOME is unset,
// empty or relative.
QString perUserProgramDir(const Location_Environment& env);

// Decides the mode for an executable in `executableDir`; touches nothing.
Workspace_Location locateWorkspace(const QString& executableDir, const Location_Environment& env);

// What seeding did: the files copied and the link placed (full target paths), and
// each one that could not be made, with the system's message.
struct Seeding {
    QStringList placed;
    QStringList failed;
};

// Installed mode: creates programDir (with its parents) and copies into it each
// regular file of executableDir/LANGUAGE and executableDir/MASTER that it lacks;
// files already there, possibly edited by the user, are never replaced. Places
// programDir/Ethernet_Update as a link to the installed updater unless a file of
// that name is there (a stale link is renewed). Portable mode: does nothing.
Seeding seedWorkspace(const Workspace_Location& where);

// Program_Dir of the running program, without creating or copying anything (the
// updater looking for its parameter file).
QString currentProgramDir();

// Program_Dir of the running program, created and seeded in installed mode (the
// configurator and qs480-cli at start). A folder or file that cannot be made is
// not reported here: the settings file's save reports it at close.
QString prepareProgramDir();

} // namespace qs480
