// kestrix-cli journal list as a lab would meet it: what it cannot read is
// told and fails the command, a folder it cannot use is a refusal, its
// memory goes with the bytes it reads, and output that cannot be written
// fails any command.
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalLine.h"
#include "records/RunRecord.h"
#include "support/CliRun.h"
#include "support/QtPrinters.h"
#include "support/Sanitizers.h"
#include "support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class JournalCommandTest : public ::testing::Test
{
protected:
    JournalCommandTest()
    {
        m_doc.OnNewDocument(1, 0);
        EXPECT_TRUE(m_doc.SaveFile(m_dir.filePath("setting.ksx")).Ok());
        m_doc.MakeExecList();
    }

    // kestrix-cli's journal folder, in the data folder of this test process.
    static QString Folder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Orvantec/KESTRIX/journal"; }

    // A run of two steps kept in the folder; its name.
    QString KeptRun()
    {
        CTestProperty header;
        RunRecord record(m_doc, header);
        EXPECT_TRUE(record.StartJournal(Folder()));
        record.StepStarted(0);
        record.StepEnded(0);
        record.End("closed");
        return record.Name();
    }

    void Write(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(QDir(Folder()).filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    CKestrixDoc m_doc;
};

TEST_F(JournalCommandTest, WhatCannotBeReadIsToldAndFailsTheList)
{
    const QString strRun = KeptRun();
    MakeFifo(QDir(Folder()).filePath("run-fifo.journal"));
    QFile::link(QDir(Folder()).filePath("nowhere"), QDir(Folder()).filePath("run-dangling.journal"));
    Write("run-damaged.journal", "{\"event\":\"run-started\"}\t00000000\n");
    // A name that is not UTF-8 cannot be made or removed through a QString.
    const QByteArray badName = QFile::encodeName(Folder()) + "/run-\xff\xfe.journal";
    const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const CliRun run = Cli({"journal", "list"});
    ::unlink(badName.constData());

    EXPECT_EQ(run.nExit, 6);
    EXPECT_TRUE(run.strOut.startsWith(strRun + '\t')) << run.strOut.toStdString();
    EXPECT_EQ(run.strOut.count('\n'), 1);
    for (const char* szTold : {"run-fifo.journal could not be read: ", "is not a regular file.",
                               "run-dangling.journal could not be read: No such file or directory",
                               "run-damaged.journal could not be read: it holds no readable start of a run",
                               "is not valid UTF-8 text; rename it."})
        EXPECT_TRUE(run.strErr.contains(szTold)) << szTold << "\n" << run.strErr.toStdString();
}

// Root reads whatever it likes: another user is made to meet a journal he may not read.
TEST_F(JournalCommandTest, AJournalThatMayNotBeReadIsTold)
{
    const QString strRun = KeptRun();
    Write("run-private.journal", "x\n");
    const QString strPrivate = QDir(Folder()).filePath("run-private.journal");
    std::function<void()> asUser;
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        for (QString strPath = Folder(); strPath != "/"; strPath = QFileInfo(strPath).path())
            ::chmod(QFile::encodeName(strPath).constData(), 0755);
        ::chown(QFile::encodeName(Folder()).constData(), kNobody, kNobody);
        ::chown(QFile::encodeName(QDir(Folder()).filePath(strRun + ".journal")).constData(), kNobody, kNobody);
        asUser = [] {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(99);
        };
    }
    ::chmod(QFile::encodeName(strPrivate).constData(), 0);
    const CliRun run = Cli({"journal", "list"}, asUser);
    EXPECT_EQ(run.nExit, 6) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.startsWith(strRun + '\t'));
    EXPECT_TRUE(run.strErr.contains("run-private.journal could not be read: Permission denied"))
        << run.strErr.toStdString();
}

TEST_F(JournalCommandTest, AFolderThatCannotBeUsedIsARefusal)
{
    const CliRun none = Cli({"journal", "list"});
    EXPECT_EQ(none.nExit, 0);
    EXPECT_EQ(none.strErr, "No runs are kept in " + Folder() + "\n");

    ASSERT_TRUE(QDir().mkpath(QFileInfo(Folder()).path()));
    QFile file(Folder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const CliRun refused = Cli({"journal", "list"});
    EXPECT_EQ(refused.nExit, 6);
    EXPECT_EQ(refused.strErr, "The run journals cannot be read: " + Folder() + " is not a folder.\n");
}

// Fifty journals of a few hundred bytes, each claiming two million steps,
// list in the memory their bytes take.
TEST_F(JournalCommandTest, WhatARunClaimsCostsNoMemory)
{
#ifdef KESTRIX_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under the address-space limit";
#endif
    ASSERT_TRUE(QDir().mkpath(Folder()));
    for (int n = 0; n < 50; ++n)
        Write(QString("run-%1.journal").arg(n, 2, 10, QChar('0')),
              JournalLine::Encode({{"event", "run-started"}, {"steps", 2000000}, {"file", "/lab/big.ksx"}})
                  + JournalLine::Encode({{"event", "all-judged"}, {"result", "PASS"}})
                  + JournalLine::Encode({{"event", "step-ended"}, {"step", 1999999}, {"result", "PASS"}}));
    const CliRun run = Cli({"journal", "list"}, MemoryLimit(rlim_t(1) << 30));
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    EXPECT_EQ(run.strOut.count("\t/lab/big.ksx\t1/2000000\tunfinished\tno chain (written before records were sealed)\n"), 50)
        << run.strOut.toStdString();
}

// A full disk behind standard output: the command fails with the reason
// instead of ending well with its output lost.
TEST_F(JournalCommandTest, OutputThatCannotBeWrittenFailsTheCommand)
{
    KeptRun();
    const QString strSetting = m_dir.filePath("setting.ksx");
    const QStringList commands[] = {
        {"journal", "list"},
        {"show", strSetting},
        {"report", "--out", m_dir.filePath("report.xlsx"), strSetting},
        {"--help"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = Cli(args, {}, "/dev/full");
        EXPECT_EQ(run.nExit, 6);
        EXPECT_TRUE(run.strErr.endsWith("kestrix-cli: the output could not be written: No space left on device\n"))
            << run.strErr.toStdString();
    }
}

} // namespace
