// Project folders: a project is a folder inside PROJECTS whose name is the project's
// name. Creating one, listing the existing ones and making one the active project.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace qs480 {

struct Comon;

// Text indices of the three errors of creation.
inline constexpr int Text_Project_Name_Refused = 105;  // unsafe name, or the folder cannot be created
inline constexpr int Text_Project_Exists = 106;
inline constexpr int Text_Project_Name_Empty = 107;

// Creates the folder `name` (exactly as typed, not trimmed) inside Projects_Dir with
// its "bin" sub-folder, and makes it the active project (Project_Name, Project_Dir,
// Set_Files). Returns the text index of the error instead when the name is empty
// (107), would leave PROJECTS or is otherwise unsafe (105), already names a folder
// (106) or the folder cannot be created (105); nothing is created or changed then.
std::optional<int> Create_Project_Folder(Comon& c, const QString& name);

// The names of the folders inside `projectsDir`, in the order the file system gives
// them; plain files, "." and ".." and names that cannot be a project are left out.
// A missing folder gives an empty list.
QStringList Load_Existing_Configuration(const QString& projectsDir);

// Position of the first entry of `SL` equal to `name` when both are compared in
// upper case; -1 when there is none.
int Search_Open_Conf(const QStringList& SL, const QString& name);

// The active project's folder name: the part of Project_Dir after Projects_Dir and
// one separator; empty when no project is open.
QString Active_Project_Folder(const Comon& c);

// The entry the open dialog preselects: the active project (letter case ignored),
// else the first entry; -1 for an empty list.
int Preselected_Conf(const QStringList& SL, const QString& activeFolder);

// Makes `name` the active project: Project_Name := name; Project_Dir is its folder
// inside Projects_Dir, or empty (no project open) when the name is empty or unsafe;
// then Set_Files. The folder's existence is not checked.
void Set_Active_Project(Comon& c, const QString& name);

} // namespace qs480
