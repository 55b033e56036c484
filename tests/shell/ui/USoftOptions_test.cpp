/*
 * Tests the software-options dialog and the About box. The options dialog lists the .lng files
 * under LANGUAGE in slots of six per page. Picking a language asks for confirmation, changes the
 * texts at once and calls the change callback given at construction. Only OK stores the choice in
 * comon(). The connection and update check boxes are also tested. child() finds a widget by object
 * name and records a failure naming it when none exists.
 */
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/Version_Check.h"
#include "shell/ui/UAbout.h"
#include "shell/ui/USoftOptions.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::ScriptedMessages;
using testing::Workspace;
using testing::writeFile;

template <typename T>
T* child(QWidget& w, const QString& name)
{
    T* found = w.findChild<T*>(name);
    // EXPECT, not ASSERT, so a missing widget is reported with its name and the test continues.
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QLabel* label(QWidget& w, const QString& name) { return child<QLabel>(w, name); }

// Each file is LANGUAGE/<name>.lng. Its lines have the form STRn = text, and the default content
// defines only entry 0.
void addLanguage(const Workspace& ws, const QString& name, const QByteArray& content = "STR0 = x")
{
    writeFile(ws.path(QStringLiteral("LANGUAGE/") + name + QStringLiteral(".lng")), content);
}

// Seven languages over six slots per page give two pages: A to f on the first, G alone on the
// second. The expected order A, b, C, d shows names are sorted without regard to letter case.
TEST(OptionsDialog, SevenLanguagesGiveTwoPages)
{
    Workspace ws;
    for (const char* name : {"A", "b", "C", "d", "E", "f", "G"})
        addLanguage(ws, QString::fromLatin1(name));
    ScriptedMessages messages;
    TFSoftOptions options(messages, {});
    options.show();
    const auto visibleSlots = [&] {
        QStringList shown;
        // Collects the captions of the visible slots L_L1 to L_L6 in slot order.
        for (int k = 1; k <= 6; ++k)
            if (label(options, QStringLiteral("L_L%1").arg(k))->isVisible())
                shown << label(options, QStringLiteral("L_L%1").arg(k))->text();
        return shown;
    };
    EXPECT_EQ(visibleSlots(), (QStringList{"A", "b", "C", "d", "E", "f"}));
    EXPECT_EQ(label(options, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 1 / 2"));
    // On the first page only Next is shown; on the last only Prev.
    EXPECT_FALSE(child<QPushButton>(options, QStringLiteral("Btn_Prev"))->isVisible());
    EXPECT_TRUE(child<QPushButton>(options, QStringLiteral("Btn_Next"))->isVisible());

    QTest::mouseClick(child<QPushButton>(options, QStringLiteral("Btn_Next")), Qt::LeftButton);
    EXPECT_EQ(visibleSlots(), QStringList{"G"});
    EXPECT_EQ(label(options, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 2 / 2"));
    EXPECT_TRUE(child<QPushButton>(options, QStringLiteral("Btn_Prev"))->isVisible());
    EXPECT_FALSE(child<QPushButton>(options, QStringLiteral("Btn_Next"))->isVisible());
}

TEST(OptionsDialog, NoLanguageFilesShowNoSlot)
{
    Workspace ws;
    ScriptedMessages messages;
    TFSoftOptions options(messages, {});
    options.show();
    for (int k = 1; k <= 6; ++k) {
        EXPECT_FALSE(label(options, QStringLiteral("L_L%1").arg(k))->isVisible());
        EXPECT_FALSE(label(options, QStringLiteral("I_L%1").arg(k))->isVisible());
    }
    // With no language files the counter reads "Page 1 / 0" and every slot label and its image
    // label I_Lk are hidden.
    EXPECT_EQ(label(options, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 1 / 0"));
}

TEST(OptionsDialog, PickingALanguageChangesTheTextsAtOnceButTheSavedLanguageOnlyWithOK)
{
    Workspace ws;
    addLanguage(ws, QStringLiteral("Deutsch"), "STR300 = Software-Optionen\nSTR312 = OK (de)");
    ScriptedMessages messages;
    int changes = 0;
    // Counts calls of the change callback, which must fire only when a pick is confirmed.
    TFSoftOptions options(messages, [&] { ++changes; });
    options.show();

    // Queues the reply to the next question. Declining leaves entry 300 in English and the
    // callback uncalled.
    messages.answer({false});
    QTest::mouseClick(label(options, QStringLiteral("L_L1")), Qt::LeftButton);
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Do you want to change the Language from English to Deutsch?"));
    EXPECT_EQ(Text(300), QStringLiteral("Software Options"));
    EXPECT_EQ(changes, 0);

    messages.answer({true});
    QTest::mouseClick(label(options, QStringLiteral("L_L1")), Qt::LeftButton);
    // Accepting loads Deutsch at once, so entry 300 comes from the file. The saved language in
    // comon() is still English until OK.
    EXPECT_EQ(Text(300), QStringLiteral("Software-Optionen"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(label(options, QStringLiteral("L_Sel_Lang"))->text(), QStringLiteral("Selected Language : Deutsch"));
    EXPECT_EQ(comon().Current_Language, QStringLiteral("English"));

    // Cancel: the loaded texts stay, but the saved language does not change.
    options.reject();  // Cancel: the texts stay, the saved language does not change
    EXPECT_EQ(comon().Current_Language, QStringLiteral("English"));
    EXPECT_EQ(Text(300), QStringLiteral("Software-Optionen"));

    options.show();
    messages.answer({true});
    QTest::mouseClick(label(options, QStringLiteral("L_L1")), Qt::LeftButton);
    // Only OK writes the picked language into comon().Current_Language.
    QTest::mouseClick(child<QPushButton>(options, QStringLiteral("Btn_OK")), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(comon().Current_Language, QStringLiteral("Deutsch"));
}

TEST(OptionsDialog, ALanguageFileRemovedBeforeItIsPickedFallsBackToEnglishTexts)
{
    Workspace ws;
    addLanguage(ws, QStringLiteral("Deutsch"), "STR300 = Software-Optionen");
    ScriptedMessages messages;
    TFSoftOptions options(messages, {});
    options.show();
    // The file is removed after the dialog listed it. The pick still records Deutsch as the
    // language in use, but the texts stay English because nothing could be read.
    QFile::remove(ws.path(QStringLiteral("LANGUAGE/Deutsch.lng")));
    messages.answer({true});
    QTest::mouseClick(label(options, QStringLiteral("L_L1")), Qt::LeftButton);
    EXPECT_EQ(Text(300), QStringLiteral("Software Options"));
    EXPECT_EQ(options.Language_In_Use(), QStringLiteral("Deutsch"));
}

TEST(OptionsDialog, WithoutConnectionTheUpdateBoxIsGreyedButKeepsItsTick)
{
    Workspace ws;
    comon().enable_internet = true;
    comon().enable_update = true;
    ScriptedMessages messages;
    TFSoftOptions options(messages, {});
    options.show();
    auto* connection = child<QCheckBox>(options, QStringLiteral("CB_En_Con"));
    auto* update = child<QCheckBox>(options, QStringLiteral("CB_Update"));
    auto* check = child<QPushButton>(options, QStringLiteral("Btn_Check_Update"));
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(check->isEnabled());

    // Unticking the connection disables the update box and the check button, but leaves the update
    // box ticked.
    connection->click();
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(update->isChecked());
    EXPECT_FALSE(check->isEnabled());

    QTest::mouseClick(child<QPushButton>(options, QStringLiteral("Btn_OK")), Qt::LeftButton);
    EXPECT_FALSE(comon().enable_internet);
    // OK saves both boxes as they stand: internet off, update still on.
    EXPECT_TRUE(comon().enable_update);
}

TEST(AboutBox, ShowsTheProductIdentity)
{
    TFAbout about;
    about.show();
    // The About box has a fixed size and shows the product name, code, version 1.001 and the
    // second code in fixed labels.
    EXPECT_EQ(about.size(), QSize(425, 148));
    EXPECT_EQ(label(about, QStringLiteral("Label1"))->text(), QStringLiteral("Software Zaroravevo "));
    EXPECT_EQ(label(about, QStringLiteral("Label9"))->text(), QStringLiteral("QS480"));
    EXPECT_EQ(label(about, QStringLiteral("Label10"))->text(), QStringLiteral("1.001"));
    EXPECT_EQ(label(about, QStringLiteral("Label12"))->text(), QStringLiteral("QM480"));
    EXPECT_FALSE(label(about, QStringLiteral("Image2"))->pixmap().isNull());
}

} // namespace
} // namespace qs480
