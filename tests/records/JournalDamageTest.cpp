// Damage costs a journal at most what it touches, and nothing outside it
// changes what it holds: a flipped bit anywhere, bytes another process
// appends, a tail too long to be a record, a device or a FIFO where a
// journal should be, a lock that another process holds.
#include "records/JournalFixture.h"
#include "records/JournalFolder.h"
#include "records/JournalReader.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process that holds the lock of the file at strPath while this exists.
struct LockHolder {
    explicit LockHolder(const QString& strPath)
    {
        const QByteArray path = QFile::encodeName(strPath);
        int anReady[2];
        if (::pipe(anReady) != 0)
            return;
        nPid = ::fork();
        if (nPid == 0) {
            ::flock(::open(path.constData(), O_RDONLY), LOCK_EX);
            [[maybe_unused]] const ssize_t nWritten = ::write(anReady[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c = 0;
        if (nPid < 0 || ::read(anReady[0], &c, 1) != 1)
            nPid = -1;
        ::close(anReady[0]);
        ::close(anReady[1]);
    }
    ~LockHolder()
    {
        if (nPid <= 0)
            return;
        ::kill(nPid, SIGKILL);
        ::waitpid(nPid, nullptr, 0);
    }

    pid_t nPid = -1;
};

class JournalDamageTest : public JournalFixture
{
protected:
    void Overwrite(const QString& strPath, const QByteArray& bytes)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void Append(const QByteArray& bytes)
    {
        QFile file(JournalPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }

    QByteArray Bytes() const
    {
        QFile file(JournalPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<KeptRun> Unfinished() const
    {
        return JournalFolder(Folder()).FindUnfinished(doc.m_strFilePath, doc.FileSha256());
    }
};

// The start and the setting are there twice, so whichever record a flip
// lands in, the run is still listed, reported and offered for restoring.
TEST_F(JournalDamageTest, ABitFlippedAnywhereCostsAtMostTheRecordItLandsIn)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 3);
        pRecord->Judge(1, RESULT_FAIL, "arc", {}, {"Bob Jones", "arc seen"});
    } // killed: no end
    const QByteArray whole = Bytes();
    ASSERT_EQ(JournalReader::Read(JournalPath()).StepsDone(), 3);
    QRandomGenerator random(25);
    for (int n = 0; n < 200; ++n) {
        QByteArray damaged = whole;
        const qsizetype nByte = random.bounded(whole.size());
        damaged[nByte] = char(damaged[nByte] ^ (1 << random.bounded(8)));
        Overwrite(JournalPath(), damaged);
        SCOPED_TRACE(QString("byte %1 of %2").arg(nByte).arg(whole.size()).toStdString());
        const KeptRun run = JournalReader::Read(JournalPath());
        ASSERT_TRUE(run.IsRun());
        EXPECT_TRUE(run.Outcome().startsWith("unfinished; damaged: ")) << run.Outcome().toStdString();
        EXPECT_LE(run.m_nSkipped, 2); // a flipped line feed joins two records
        EXPECT_GE(run.StepsDone(), 2);
        QString strError;
        EXPECT_TRUE(run.MakeDocument(strError)) << strError.toStdString();
        EXPECT_TRUE(Unfinished());
    }
}

// A byte another process glued to the end would have joined the next
// record; a tail of its own line is left as it is.
TEST_F(JournalDamageTest, BytesAnotherProcessAppendsAreSetApart)
{
    const std::unique_ptr<RunRecord> pRecord = Record();
    RunSteps(*pRecord, 1);
    Append("x");
    pRecord->StepEnded(1);
    Append("stray line\n");
    RunSteps(*pRecord, 3);
    pRecord->End("closed");
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.StepsDone(), 3);
    EXPECT_EQ(run.m_nSkipped, 2);
    EXPECT_EQ(run.Outcome(), "stopped; damaged: 2 records unreadable");
    EXPECT_TRUE(Bytes().contains("\nx\n{"));
}

// A tail of zeros (a file system's answer to a crash) or any line longer
// than a record ends the reading; what came before it counts.
TEST_F(JournalDamageTest, ATailTooLongForARecordEndsTheReading)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 2);
        pRecord->End("closed");
    }
    constexpr qint64 kTail = qint64(1) << 30;
    QFile journal(JournalPath());
    ASSERT_TRUE(journal.resize(journal.size() + kTail)); // sparse: no room taken
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.StepsDone(), 2);
    EXPECT_EQ(run.Outcome(), "stopped; damaged: 1 record unreadable");

    // Without a line feed at all, whether or not it starts as a record does.
    for (const QByteArray& start : {QByteArray(), QByteArray("{\"event\":")}) {
        const QString strLineless = dir.filePath("lineless.journal");
        QFile lineless(strLineless);
        ASSERT_TRUE(lineless.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lineless.write(start);
        ASSERT_TRUE(lineless.resize(kTail));
        const KeptRun none = JournalReader::Read(strLineless);
        EXPECT_FALSE(none.IsRun());
        EXPECT_EQ(none.m_nSkipped, 1);
    }
}

// Opening a serial port raises its modem lines, opening a FIFO may wait for
// ever: a journal folder's devices and FIFOs are told, never opened.
TEST_F(JournalDamageTest, DevicesAndFifosInTheFolderAreNeverOpened)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    const QString strFifo = QDir(Folder()).filePath("run-fifo.journal");
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    int nMaster = -1, nSlave = -1;
    char szTerminal[256] = {};
    ASSERT_EQ(::openpty(&nMaster, &nSlave, szTerminal, nullptr, nullptr), 0);
    ::close(nSlave);
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(szTerminal), QDir(Folder()).filePath("run-port.journal")));

    const int nWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(nWatch, QFile::encodeName(strFifo).constData(), IN_OPEN), 0);
    ASSERT_GE(::inotify_add_watch(nWatch, szTerminal, IN_OPEN), 0);
    const std::vector<KeptRun> runs = JournalFolder(Folder()).Runs();
    EXPECT_FALSE(Unfinished());
    JournalReader::Read(strFifo);
    char events[4096];
    EXPECT_LT(::read(nWatch, events, sizeof events), 0) << "a device or FIFO was opened";
    ::close(nWatch);
    ::close(nMaster);

    ASSERT_EQ(runs.size(), 2u);
    for (const KeptRun& run : runs)
        EXPECT_TRUE(run.m_strError.endsWith("is not a regular file.")) << run.m_strError.toStdString();
}

// The lock of a killed run's journal held by some other process: the run is
// told as held by it, offered for restoring all the same, and taken over.
TEST_F(JournalDamageTest, ARunHeldByAnotherProcessIsToldAndTakenOver)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 2);
    } // killed: no end
    const LockHolder holder(JournalPath());
    ASSERT_GT(holder.nPid, 0);
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.Outcome(), QString("unfinished (held by process %1)").arg(holder.nPid));
    const std::optional<KeptRun> found = Unfinished();
    ASSERT_TRUE(found);
    QString strError;
    EXPECT_TRUE(JournalFolder(Folder()).SetAside(*found, "not restored", strError)) << strError.toStdString();
    EXPECT_EQ(JournalReader::Read(JournalPath()).Outcome(), "interrupted (not restored)");
    EXPECT_FALSE(Unfinished());
}

} // namespace
