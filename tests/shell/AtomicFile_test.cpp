/*
 * Tests the atomic file writer and the project XML helpers against real files in temporary
 * folders. writeFileAtomically is checked for full replacement, for leaving no side file, for
 * keeping the old content when writing fails, and for reporting a missing folder. The XML tests
 * fix the exact bytes written, which node counts as the root, and how loading treats missing,
 * malformed and blank-valued files.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("a.xml"));
    // The old content is far longer than the new one, so a writer that only overwrote the start of
    // the file would leave a tail of x characters behind.
    writeFile(path, QByteArray(1000, 'x'));
    writeFileAtomically(path, "new");
    EXPECT_EQ(readFile(path), "new");
    // Only the target may remain in the folder: any temporary file used for the replacement must
    // be gone.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.xml")});
}

TEST(AtomicFile, AFailedWriteThrowsTheSystemMessageAndKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("a.xml"));
    writeFile(path, "old");
    // Owner read and execute without write means no new entry can be made in the folder, so the
    // write must fail.
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // If a probe file can still be created, the process ignores folder permissions and the failure
    // cannot be provoked.
    if (QFile(tmp.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    try {
        writeFileAtomically(path, "new");
        ADD_FAILURE() << "no error for a read-only folder";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_FALSE(e.systemMessage().isEmpty());
    }
    // Write permission is given back before reading, which also lets the temporary folder be
    // removed afterwards.
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(path), "old");
}

TEST(AtomicFile, AMissingFolderIsReported)
{
    QTemporaryDir tmp;
    EXPECT_THROW(writeFileAtomically(tmp.filePath(QStringLiteral("no/such/file.bin")), "x"), FileError);
}

TEST(ProjectXml, WritesRootThenVersionCommentWithoutDeclarationOrLayout)
{
    pugi::xml_document doc;
    pugi::xml_node root = startProjectDocument(doc, "Par_Gen");
    root.append_child("A").text().set("1");
    root.append_child("B");
    // The expected bytes have no XML declaration, no indentation or line breaks, and the version
    // comment after the closing root tag.
    EXPECT_EQ(xmlBytes(doc), "<Par_Gen><A>1</A><B/></Par_Gen><!--SW_VERSION = 1.001-->");
}

TEST(ProjectXml, TheFirstNodeIsTheRoot)
{
    // Only a document whose first node is an element has a root; a declaration or comment before
    // it gives none, while a comment after it does not matter.
    const struct { const char* file; bool hasRoot; } cases[] = {
        {"<Conf_Settings><a/></Conf_Settings>", true},
        {"<?xml version=\"1.0\"?><Conf_Settings/>", false},
        {"<!-- note --><Conf_Settings/>", false},
        {"<Conf_Settings/><!--SW_VERSION = 1.001-->", true},
    };
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("f.xml"));
    for (const auto& c : cases) {
        writeFile(path, c.file);
        pugi::xml_document doc;
        ASSERT_TRUE(loadXmlFile(doc, path));
        EXPECT_EQ(static_cast<bool>(firstNodeRoot(doc)), c.hasRoot) << c.file;
    }
}

TEST(ProjectXml, AMalformedFileThrowsWithTheFileNameAndAMissingOneIsNoError)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ParGen.xml"));
    pugi::xml_document doc;
    // A file that does not exist is reported by a false return, not by an exception.
    EXPECT_FALSE(loadXmlFile(doc, path));
    writeFile(path, "<Par_Gen><A>");
    try {
        loadXmlFile(doc, path);
        ADD_FAILURE() << "no error";
    } catch (const XmlError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ParGen.xml")));
    }
}

} // namespace
} // namespace qs480

namespace qs480 {
namespace {

TEST(ProjectXml, AValueOfOnlyBlanksIsKept)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("p.xml"));
    testing::writeFile(path, "<Par_Gen><Eth_Conn_Device_Name>  </Eth_Conn_Device_Name></Par_Gen>");
    pugi::xml_document doc;
    ASSERT_TRUE(loadXmlFile(doc, path));
    // The two blanks survive loading as the element's text, so whitespace-only values are not
    // trimmed away.
    EXPECT_STREQ(firstNodeRoot(doc).child("Eth_Conn_Device_Name").text().get(), "  ");
}

} // namespace
} // namespace qs480
