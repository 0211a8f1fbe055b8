// The People and Equipment dialogs: a register they could not read is shown
// read-only and never saved over, one they could read is edited and saved.
#include "records/EquipmentRegister.h"
#include "records/People.h"
#include "setup/CEquipmentDlg.h"
#include "setup/CPeopleDlg.h"
#include "support/FileEdit.h"
#include "support/ScriptedUser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Creates the parent folder first, because QFile::open does not create missing directories. A
// failed ASSERT_TRUE leaves only this helper, so the calling test still runs on. The file closes
// when the function returns, so all bytes are written out before a dialog reads them.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct Register {
    const char* szName;
    QString strPath;
    QByteArray unreadable;
    // Builds the dialog on demand, since each test must first put the file in place or remove it,
    // and have its ScriptedUser ready, before the constructor runs.
    std::function<std::unique_ptr<CRegisterDlg>()> make;
    // Fills the fields of a new entry.
    QStringList fields;
};

class CRegisterDlgTest : public ::testing::TestWithParam<int>
{
protected:
    // The suite's parameter is a plain int and the entry is built here, so the FilePath calls run
    // within a test and not while the suite is being registered. Both texts are well-formed JSON,
    // so it is their content that must be refused: the equipment entry, for one, is due in month
    // 13.
    static Register Param()
    {
        if (GetParam() == 0)
            return {"people", People::FilePath(),
                    R"({"format": "kestrix-people", "version": 2, "items": [{"name": "Ann Smith", "initials": "AS"}, {"name": "Bob Jones", "initials": "BJ"}]})",
                    [] { return std::make_unique<CPeopleDlg>(); }, {"Cy Young", "CY"}};
        return {"equipment", EquipmentRegister::FilePath(),
                R"({"format": "kestrix-equipment", "version": 1, "items": [{"kind": "clamp", "type": "KCC 1", "serial": "C-17", "due": "2099-13-45"}]})",
                [] { return std::make_unique<CEquipmentDlg>(); }, {"CDN", "K3", "N-1", "2030-01-01"}};
    }

    // Pairs texts with line edits purely by position, so a register's fields must follow the order
    // in which findChildren returns the edits, and there must be at least as many edits as fields.
    // Clicking a disabled button does nothing, which the read-only test relies on.
    static void Fill(QDialog& dialog, const QStringList& fields)
    {
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        for (qsizetype i = 0; i < fields.size(); ++i)
            edits.at(i)->setText(fields.at(i));
        dialog.findChild<QPushButton*>("addButton")->click();
    }

    void TearDown() override { QFile::remove(Param().strPath); }
};

TEST_P(CRegisterDlgTest, AnUnreadableRegisterIsShownReadOnlyAndNeverSavedOver)
{
    const Register reg = Param();
    WriteFile(reg.strPath, reg.unreadable);
    // Must exist before the dialog is made, because the message about the unreadable file is
    // already expected when the constructor returns.
    ScriptedUser user;
    const std::unique_ptr<CRegisterDlg> dialog = reg.make();
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].endsWith(QString("\nNothing can be changed in %1 until the file is repaired.")
                                              .arg(dialog->windowTitle())))
        << user.messages[0].toStdString();

    const QDialogButtonBox* pButtons = dialog->findChild<QDialogButtonBox*>();
    EXPECT_FALSE(pButtons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("addButton")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("removeButton")->isEnabled());
    EXPECT_EQ(pButtons->button(QDialogButtonBox::Cancel)->text(), "Close");

    // Even when asked to, nothing is saved.
    Fill(*dialog, reg.fields);
    // Calling accept directly goes round the disabled OK button, so the dialog itself has to
    // refuse the save. The message count staying at 1 shows that it does so silently.
    dialog->accept();
    EXPECT_EQ(FileBytes(reg.strPath), reg.unreadable);
    EXPECT_EQ(user.messages.size(), 1);
}

TEST_P(CRegisterDlgTest, AReadableRegisterIsEditedAndSaved)
{
    const Register reg = Param();
    // Starts with no file at all. That counts as an empty register and not as an unreadable one:
    // no message may appear.
    QFile::remove(reg.strPath);
    ScriptedUser user;
    std::unique_ptr<CRegisterDlg> dialog = reg.make();
    Fill(*dialog, reg.fields);
    auto* pList = dialog->findChild<QListWidget*>("entryList");
    ASSERT_EQ(pList->count(), 1);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join('|').toStdString();

    // The second dialog has nothing but the file to take the entry from. The assignment destroys
    // the first dialog, so the list has to be looked up again.
    dialog = reg.make();
    pList = dialog->findChild<QListWidget*>("entryList");
    ASSERT_EQ(pList->count(), 1);
    EXPECT_TRUE(pList->item(0)->text().contains(reg.fields[0])) << pList->item(0)->text().toStdString();
    pList->setCurrentRow(0);
    dialog->findChild<QPushButton*>("removeButton")->click();
    EXPECT_EQ(pList->count(), 0);
}

// Enter in a field adds what is typed and leaves the first field ready for
// the next entry; Enter with nothing typed is OK.
TEST_P(CRegisterDlgTest, EnterAddsWhatIsTypedAndThenIsOk)
{
    const Register reg = Param();
    QFile::remove(reg.strPath);
    ScriptedUser user;
    std::unique_ptr<CRegisterDlg> dialog = reg.make();
    dialog->show();
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    for (qsizetype i = 0; i < reg.fields.size(); ++i)
        QTest::keyClicks(edits.at(i), reg.fields.at(i));
    QTest::keyClick(edits.at(reg.fields.size() - 1), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QListWidget*>("entryList")->count(), 1);
    // QWidget::focusWidget gives the child that last took the focus within the window, so the
    // check holds even if the window was never activated.
    EXPECT_EQ(dialog->focusWidget(), edits.first());

    QTest::keyClick(edits.first(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join('|').toStdString();
}

// The names must match the order in Param: 0 is people, 1 is equipment.
INSTANTIATE_TEST_SUITE_P(Registers, CRegisterDlgTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "People" : "Equipment"; });

} // namespace
