/*
 * Tests the project helpers against a scratch workspace whose settings live in the shared comon()
 * object. Create_Project_Folder either returns a text number and leaves disk and settings
 * untouched, or makes the folder and opens it. Load_Existing_Configuration lists project folders,
 * Search_Open_Conf, Preselected_Conf and Active_Project_Folder pick the entry for the open dialog,
 * and Set_Active_Project fills the project paths from a name alone.
 */
#include <dirent.h>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "shell/Projects.h"
#include "shell/UComon.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using testing::Workspace;
using testing::writeFile;

// Every entry in PROJECTS, files included, sorted so the comparison does not depend on listing
// order.
QStringList projectsOnDisk(const Workspace& ws)
{
    QStringList names = QDir(ws.path(QStringLiteral("PROJECTS"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

struct Refused {
    const char* label;
    QString name;
    int text;
};

class CreateProjectRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CreateProjectRefuses, WithItsTextCreatingAndChangingNothing)
{
    Workspace ws;
    QDir().mkdir(ws.path(QStringLiteral("PROJECTS/Existing")));
    writeFile(ws.path(QStringLiteral("PROJECTS/notes.txt")), "x");
    comon().Project_Name = QStringLiteral("Before");
    // A copy taken before the call, so any change a refused call makes to the settings shows up as
    // a difference.
    const Comon before = comon();

    // 107 for an empty name, 106 for an existing project folder, and 105 for any name that is not
    // a single plain folder name, including one already taken by a file.
    EXPECT_EQ(Create_Project_Folder(comon(), GetParam().name), GetParam().text);

    EXPECT_EQ(projectsOnDisk(ws), (QStringList{QStringLiteral("Existing"), QStringLiteral("notes.txt")}));
    // Nothing may appear beside the three workspace folders either, such as a folder made from a
    // parent path like ../Outside.
    EXPECT_EQ(QDir(ws.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("LANGUAGE"), QStringLiteral("MASTER"), QStringLiteral("PROJECTS")}));
    EXPECT_EQ(comon().Project_Name, before.Project_Name);
    EXPECT_EQ(comon().Project_Dir, before.Project_Dir);
    EXPECT_EQ(comon().ParGen_File, before.ParGen_File);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CreateProjectRefuses,
    ::testing::Values(Refused{"Empty", QString(), 107},
                      Refused{"Existing", QStringLiteral("Existing"), 106},
                      Refused{"Slash", QStringLiteral("a/b"), 105},
                      Refused{"Backslash", QStringLiteral("a\\b"), 105},
                      Refused{"DotDot", QStringLiteral(".."), 105},
                      Refused{"Dot", QStringLiteral("."), 105},
                      Refused{"ParentPath", QStringLiteral("../Outside"), 105},
                      Refused{"AbsolutePath", QStringLiteral("/tmp"), 105},
                      Refused{"ControlCharacter", QStringLiteral("Line\n3"), 105},
                      Refused{"Nul", QString(QStringLiteral("Line")) + QChar(u'\0') + QStringLiteral("3"), 105},
                      Refused{"PlainFileOfThatName", QStringLiteral("notes.txt"), 105}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.label); });

TEST(CreateProject, MakesTheFolderWithBinAndOpensItUnderTheNameAsTyped)
{
    Workspace ws;
    const QString name = QStringLiteral(" Line 3 ");  // blanks are part of the name
    EXPECT_EQ(Create_Project_Folder(comon(), name), std::nullopt);

    const QString dir = ws.path(QStringLiteral("PROJECTS/ Line 3 "));
    // Only the bin subfolder is made inside; the project's XML paths are set but no file is
    // written yet.
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/bin")).isDir());
    EXPECT_EQ(comon().Project_Name, name);
    EXPECT_EQ(comon().Project_Dir, dir);
    EXPECT_EQ(comon().ParGen_File, dir + QStringLiteral("/ParGen.xml"));
    EXPECT_EQ(comon().OPC_UA_Server_File, dir + QStringLiteral("/OPC_UA_Server.xml"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty()) << "creating a project writes no file";
}

TEST(CreateProject, FailsWithTheNameTextWhenProjectsIsGone)
{
    Workspace ws;
    QDir(ws.path(QStringLiteral("PROJECTS"))).removeRecursively();
    // Without PROJECTS the folder cannot be made, and this is reported with the same number as an
    // unusable name.
    EXPECT_EQ(Create_Project_Folder(comon(), QStringLiteral("Line_3")), 105);
    EXPECT_FALSE(comon().projectOpen());
}

// The names readdir() gives, in its order, without "." and "..".
QStringList readdirOrder(const QString& dir)
{
    QStringList names;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    // A failed opendir leaves d null, so the loop never runs and the list stays empty.
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    if (d)
        ::closedir(d);
    return names;
}

TEST(ListProjects, FoldersOnlyInTheFileSystemsOrder)
{
    Workspace ws;
    const QString projects = ws.path(QStringLiteral("PROJECTS"));
    for (const char* name : {"Zeta", "alpha", "Mid", "Empty_By_Hand", ".hidden", "with blank"})
        QDir().mkdir(projects + QLatin1Char('/') + QString::fromLatin1(name));
    QDir().mkdir(projects + QStringLiteral("/Zeta/inner"));  // not looked into
    writeFile(projects + QStringLiteral("/readme.txt"), "x");
    QDir().mkdir(projects + QStringLiteral("/bad\tname"));  // can never be a project's name

    // The expected list comes from readdir itself, so the test holds whatever order the file
    // system uses; only the file and the tab-named folder are taken out.
    QStringList expected = readdirOrder(projects);
    expected.removeAll(QStringLiteral("readme.txt"));
    expected.removeAll(QStringLiteral("bad\tname"));
    EXPECT_EQ(Load_Existing_Configuration(projects), expected);
    // Zeta, alpha, Mid, Empty_By_Hand, .hidden and with blank: hidden folders and names with
    // blanks count, and Zeta/inner is not listed.
    EXPECT_EQ(expected.size(), 6);
}

TEST(ListProjects, MissingFolderGivesAnEmptyList)
{
    Workspace ws;
    EXPECT_TRUE(Load_Existing_Configuration(ws.path(QStringLiteral("NOWHERE"))).isEmpty());
    EXPECT_TRUE(Load_Existing_Configuration(QString()).isEmpty());
    EXPECT_TRUE(Load_Existing_Configuration(ws.path(QStringLiteral("PROJECTS"))).isEmpty());
}

TEST(SearchOpenConf, FindsTheFirstEntryEqualInUpperCase)
{
    const QStringList SL{QStringLiteral("Alpha"), QStringLiteral("line_3"), QStringLiteral("LINE_3"),
                         QStringLiteral("Straße")};
    struct Case {
        QString name;
        int position;
    };
    // Names compare in upper case and the first match wins: Line_3 finds line_3 at 1 before LINE_3
    // at 2, and STRASSE matches Straße once that is upper-cased. A prefix or an empty name matches
    // nothing.
    for (const Case& c : {Case{QStringLiteral("Line_3"), 1}, Case{QStringLiteral("LINE_3"), 1},
                          Case{QStringLiteral("alpha"), 0}, Case{QStringLiteral("STRASSE"), 3},
                          Case{QStringLiteral("Line_"), -1}, Case{QString(), -1}})
        EXPECT_EQ(Search_Open_Conf(SL, c.name), c.position) << c.name.toStdString();
    EXPECT_EQ(Search_Open_Conf({}, QStringLiteral("x")), -1);
}

TEST(OpenDialogChoice, PreselectsTheActiveProjectElseTheFirstEntry)
{
    const QStringList SL{QStringLiteral("First"), QStringLiteral("Line_3")};
    // The active project's index when it is listed, else the first entry; -1 only when the list is
    // empty.
    EXPECT_EQ(Preselected_Conf(SL, QStringLiteral("LINE_3")), 1);
    EXPECT_EQ(Preselected_Conf(SL, QString()), 0);
    EXPECT_EQ(Preselected_Conf(SL, QStringLiteral("Deleted")), 0);
    EXPECT_EQ(Preselected_Conf({}, QStringLiteral("Line_3")), -1);
}

TEST(OpenDialogChoice, TheActiveFolderIsWhatFollowsProjectsDir)
{
    Workspace ws;
    EXPECT_EQ(Active_Project_Folder(comon()), QString());
    ws.openProject(QStringLiteral("Line_3"));
    // The folder name is taken from Project_Dir after the projects folder, so a changed
    // Project_Name does not alter the result.
    comon().Project_Name = QStringLiteral("LINE_3");  // the folder's own spelling counts
    EXPECT_EQ(Active_Project_Folder(comon()), QStringLiteral("Line_3"));
}

TEST(SetActiveProject, OpensTheNamedFolderOrNoneWithoutCheckingTheDisk)
{
    Workspace ws;
    Set_Active_Project(comon(), QStringLiteral("Not_There"));
    EXPECT_EQ(comon().Project_Dir, ws.path(QStringLiteral("PROJECTS/Not_There")));
    EXPECT_EQ(comon().EtherCAT_Slave_File, ws.path(QStringLiteral("PROJECTS/Not_There/EtherCAT_Slave.xml")));

    // An empty or rejected name opens no project, yet the name itself is still stored in
    // Project_Name.
    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("a/b")}) {
        Set_Active_Project(comon(), name);
        EXPECT_FALSE(comon().projectOpen()) << name.toStdString();
        EXPECT_EQ(comon().Project_Name, name);
    }
}

} // namespace
} // namespace qs480
