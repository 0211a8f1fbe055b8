// Publishing a finished file without replacing anything, and a folder for
// the user alone.
#include "data/SafeFile.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// An unreadable or missing file gives the same empty bytes as an empty one, so the tests compare
// against text that is not empty.
QByteArray Read(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper: a failed open is recorded, yet
// the calling test runs on. The file is closed on return, so its bytes are written out before the
// caller uses the path.
void Write(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SafeFile, PublishingNeverReplacesAnythingNorWritesThroughALink)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    Write(folder.filePath("taken.xlsx"), "earlier");
    QFile::link(folder.filePath("taken.xlsx"), folder.filePath("link-to-file.xlsx"));
    // The target does not exist, and QFile::exists follows links, so it would report this name as
    // free. The name is taken all the same.
    QFile::link(folder.filePath("planted-target.xlsx"), folder.filePath("dangling.xlsx"));
    const struct {
        const char* name;
        SafeFile::PublishResult nResult;
    } cases[] = {
        {"free.xlsx", SafeFile::PUBLISHED},
        {"taken.xlsx", SafeFile::NAME_TAKEN},
        {"link-to-file.xlsx", SafeFile::NAME_TAKEN},
        {"dangling.xlsx", SafeFile::NAME_TAKEN},
    };
    for (const auto& c : cases) {
        const QString strPart = folder.filePath(".part");
        // Written anew for each case, as a published part file is gone from its old name.
        Write(strPart, "finished");
        QString strError;
        EXPECT_EQ(SafeFile::Publish(strPart, folder.filePath(c.name), strError), c.nResult) << c.name;
        // The part file survives a refusal, so finished work is still there to be published under
        // another name.
        EXPECT_EQ(QFile::exists(strPart), c.nResult != SafeFile::PUBLISHED) << c.name;
        EXPECT_EQ(Read(folder.filePath("taken.xlsx")), "earlier") << c.name;
        // Opening the dangling link for writing would create its target, which is how a write
        // through the link would show.
        EXPECT_FALSE(QFile::exists(folder.filePath("planted-target.xlsx"))) << c.name;
        QFile::remove(strPart);
    }
    EXPECT_EQ(Read(folder.filePath("free.xlsx")), "finished");
    EXPECT_EQ(FileType(folder.filePath("dangling.xlsx")), S_IFLNK);
}

TEST(SafeFile, APrivateFolderIsTheUsersAloneOrRefused)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QDir().mkdir(folder.filePath("loose"));
    // Qt keeps permissions in hex digits for owner, user, group and others, so 0x7777 opens the
    // folder to everyone whatever the umask. The existing folder has to come out tightened, not
    // merely accepted.
    QFile::setPermissions(folder.filePath("loose"), QFile::Permissions(0x7777));
    QDir().mkdir(folder.filePath("real"));
    QFile::link(folder.filePath("real"), folder.filePath("link"));
    Write(folder.filePath("file"), "x");
    const struct {
        const char* name;
        bool bMade;
        const char* reason;
    } cases[] = {
        {"new", true, ""},
        {"loose", true, ""},
        {"link", false, "is not a folder"},
        {"file", false, "is not a folder"},
        {"missing/new", false, "No such file or directory"},
    };
    for (const auto& c : cases) {
        QString strError;
        EXPECT_EQ(SafeFile::MakePrivateFolder(folder.filePath(c.name), strError), c.bMade) << c.name;
        EXPECT_TRUE(strError.contains(c.reason)) << c.name << ": " << strError.toStdString();
        if (c.bMade) {
            // 0x0077 picks the group and other digits; none of their bits may remain.
            EXPECT_EQ(int(QFileInfo(folder.filePath(c.name)).permissions() & 0x0077), 0) << c.name;
        }
    }
    // Refusing the link must leave it in place, not swap it for a folder.
    EXPECT_TRUE(QFileInfo(folder.filePath("link")).isSymLink());
}

TEST(SafeFile, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir dir;
    const QString strFolder = QDir(dir.path()).filePath("theirs");
    QDir().mkdir(strFolder);
    // Asserted because without the change of owner the folder would still be root's own, and the
    // refusal below would have nothing to act on.
    ASSERT_EQ(::chown(QFile::encodeName(strFolder).constData(), 65534, 65534), 0);
    QString strError;
    EXPECT_FALSE(SafeFile::MakePrivateFolder(strFolder, strError));
    EXPECT_TRUE(strError.contains("belongs to another user")) << strError.toStdString();
}

} // namespace
