/*
 * Tests start-up and the settings file of the shared comon() object in a scratch workspace.
 * Start_Up reads the settings file, falling back item by item to defaults, and reopens the
 * remembered project only when its folder exists and its name is accepted. Save_Setting writes the
 * file back in a fixed element order. Splitting an IP address into octets and the rule for an
 * acceptable project name are covered too.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "shell/UComon.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::Workspace;
using testing::writeFile;

TEST(StartUp, FirstStartCreatesTheFoldersAndTakesTheDefaults)
{
    Workspace ws;
    for (const char* dir : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(ws.path(QString::fromLatin1(dir))).isDir()) << dir;
    // Setting up the workspace leaves no settings file behind; it appears once Save_Setting is
    // called.
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("Zaroravevo.xml"))));
    const Comon& c = comon();
    EXPECT_EQ(c.Device_IP, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(c.Current_Language, QStringLiteral("English"));
    EXPECT_FALSE(c.enable_internet || c.enable_update || c.enable_jump_field_tables || c.Double_Click_Auto_Size);
    EXPECT_FALSE(c.projectOpen());
    EXPECT_TRUE(c.Read_Back);
}

TEST(Settings, SavedInTheElementOrderWithoutDeclaration)
{
    Workspace ws;
    Save_Setting(comon());
    // The expected bytes fix the element order, show flags written as 0 or 1, and show an empty
    // project name as an empty element.
    EXPECT_EQ(readFile(ws.path(QStringLiteral("Zaroravevo.xml"))),
              "<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
              "</lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
              "<enable_internet>0</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(Settings, RoundTripAndProjectReopenedWhileItsFolderExists)
{
    Workspace ws;
    Comon& c = comon();
    QDir().mkpath(ws.path(QStringLiteral("PROJECTS/Plant_A")));
    c.Project_Name = QStringLiteral("Plant_A");
    c.Device_IP = QStringLiteral("10.0.0.7");
    // Only two of the four flags are set, so the read-back shows that each flag is restored
    // separately.
    c.enable_internet = c.Double_Click_Auto_Size = true;
    Save_Setting(c);

    // Start_Up reads back what Save_Setting wrote and reopens Plant_A because its folder exists.
    Start_Up(c, Text_Table(), ws.dir());
    EXPECT_EQ(c.Project_Name, QStringLiteral("Plant_A"));
    EXPECT_EQ(c.Project_Dir, ws.path(QStringLiteral("PROJECTS/Plant_A")));
    EXPECT_EQ(c.ParGen_File, ws.path(QStringLiteral("PROJECTS/Plant_A/ParGen.xml")));
    EXPECT_EQ(c.Device_IP, QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(c.enable_internet && c.Double_Click_Auto_Size);
    EXPECT_FALSE(c.enable_update || c.enable_jump_field_tables);

    QDir(ws.path(QStringLiteral("PROJECTS/Plant_A"))).removeRecursively();
    // With the folder gone, the project is no longer opened on start-up.
    Start_Up(c, Text_Table(), ws.dir());
    EXPECT_FALSE(c.projectOpen());
    EXPECT_EQ(c.Project_Name, QStringLiteral("Plant_A"));  // written back at close
}

TEST(Settings, EachItemFallsBackOnItsOwn)
{
    const struct {
        const char* file;
        const char* project;
        const char* ip;
        const char* language;
        bool internet;
    } cases[] = {
        // flags are set only by exactly "1"
        {"<Conf_Settings><lastinternet><enable_internet>true</enable_internet></lastinternet></Conf_Settings>",
         "", "192.168.2.205", "English", false},
        {"<Conf_Settings><lastinternet><enable_internet>1</enable_internet></lastinternet></Conf_Settings>",
         "", "192.168.2.205", "English", true},
        // no lastinternet: flags false, the rest still read
        {"<Conf_Settings><lastproj><projectname>P</projectname></lastproj><lastipadd><ipaddress>1.2.3.4</ipaddress>"
         "</lastipadd><lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
         "P", "1.2.3.4", "English", false},  // Deutsch.lng is missing, so English
        // an empty leaf is an empty text, not missing
        {"<Conf_Settings><lastipadd><ipaddress/></lastipadd></Conf_Settings>", "", "", "English", false},
        // a declaration or comment first: no usable root, every default
        {"<?xml version=\"1.0\"?><Conf_Settings><lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd></Conf_Settings>",
         "", "192.168.2.205", "English", false},
        {"<!--x--><Conf_Settings><lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd></Conf_Settings>",
         "", "192.168.2.205", "English", false},
        // not well-formed: counts as missing
        {"<Conf_Settings><lastipadd><ipaddress>1.2.3.4", "", "192.168.2.205", "English", false},
    };
    Workspace ws;
    // One workspace and the one shared comon() serve every case, so each expectation holds only if
    // Start_Up sets all four checked fields again from the file or its default.
    for (const auto& k : cases) {
        writeFile(ws.path(QStringLiteral("Zaroravevo.xml")), k.file);
        Comon& c = comon();
        Start_Up(c, Text_Table(), ws.dir());
        EXPECT_EQ(c.Project_Name, QString::fromUtf8(k.project)) << k.file;
        EXPECT_EQ(c.Device_IP, QString::fromUtf8(k.ip)) << k.file;
        EXPECT_EQ(c.Current_Language, QString::fromUtf8(k.language)) << k.file;
        EXPECT_EQ(c.enable_internet, k.internet) << k.file;
    }
}

TEST(Settings, AHostileRememberedProjectNameOpensNothing)
{
    Workspace ws;
    QDir().mkpath(ws.path(QStringLiteral("outside")));
    writeFile(ws.path(QStringLiteral("Zaroravevo.xml")),
              "<Conf_Settings><lastproj><projectname>../outside</projectname></lastproj></Conf_Settings>");
    // A remembered name with a parent step is rejected as a project name, so no project opens
    // although the outside folder exists.
    Start_Up(comon(), Text_Table(), ws.dir());
    EXPECT_FALSE(comon().projectOpen());
}

TEST(SplitIpAddress, AcceptsFourOctetsFrom0To255)
{
    // Blanks around octets are dropped, and the text is split into at most four parts with the
    // remainder in the last, so 1.2.3.4.5 gives 4.5 and fails. Octets are filled even when the
    // result is false, and 256 is out of range.
    const struct { const char* text; bool ok; std::array<const char*, 4> octets; } cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {" 10 . 0 .0. 1 ", true, {"10", "0", "0", "1"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.256", false, {"255", "255", "255", "256"}},
        {"1.2.3", false, {"1", "2", "3", ""}},
        {"a.b.c.d", false, {"a", "b", "c", "d"}},
        {"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
        {"", false, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        std::array<QString, 4> octets;
        EXPECT_EQ(Split_IP_Address(QString::fromUtf8(c.text), octets), c.ok) << c.text;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(octets[i], QString::fromUtf8(c.octets[i])) << c.text << " octet " << i;
    }
}

TEST(ProjectName, OnlyASingleFolderNameIsSafe)
{
    // Empty, a lone or double dot, any slash or backslash, and control characters such as tab,
    // newline or NUL are refused.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/etc", "tab\there", "nl\nx"})
        EXPECT_FALSE(Is_Safe_Project_Name(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(Is_Safe_Project_Name(QString(QChar(0)) + QStringLiteral("x")));
    // Dots inside a name or in a run of three, non-ASCII letters and surrounding blanks are all
    // allowed.
    for (const char* good : {"Plant A", "a.b", "...", "Überlauf", " x "})
        EXPECT_TRUE(Is_Safe_Project_Name(QString::fromUtf8(good))) << good;
}

} // namespace
} // namespace qs480
