// The document's data: new documents, opening and saving files.
#include "data/CKestrixDoc.h"
#include "data/KsxBytes.h"
#include "support/Sanitizers.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Each test gets its own fixture object and so its own temporary folder. Files of the same name in
// different tests cannot meet.
class KestrixDoc : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Opening for writing truncates, so a loop can write the same name again. The file is closed
    // when the function returns, before the caller opens the path.
    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file of nSize bytes that starts with head; the rest is a hole, not on disk.
    QString Sparse(const char* name, const QByteArray& head, qint64 nSize) const
    {
        // resize works on the path while the file is closed. Where the file system cannot hold
        // such a size it fails, and the empty result passes that on.
        QFile file(Write(name, head));
        return file.resize(nSize) ? file.fileName() : QString();
    }

    QTemporaryDir m_dir;
};

TEST_F(KestrixDoc, NewDocumentSavesAndReopens)
{
    CKestrixDoc doc;
    doc.OnNewDocument(17, 0);
    EXPECT_EQ(doc.m_Setting.m_ulMachineType, 17u);
    ASSERT_EQ(doc.m_listExecData.size(), 1u);
    EXPECT_EQ(doc.m_nCurrentStep, 0);
    // The level and the result are not stored in the file. Both are set here so that the checks
    // after reopening can tell.
    doc.m_Setting.m_nIecLevel = 2;
    doc.m_listExecData[0].m_nResult = 2;
    ASSERT_TRUE(doc.SaveFile(Path("new.ksx")).Ok());

    CKestrixDoc reopened;
    // A position left from an earlier document must not survive opening, as the new list may be
    // shorter.
    reopened.m_nCurrentStep = 3;
    EXPECT_TRUE(reopened.OpenFile(Path("new.ksx"), 17).Ok());
    EXPECT_EQ(reopened.m_nCurrentStep, 0);
    EXPECT_EQ(reopened.m_Setting.m_nIecLevel, 4);
    EXPECT_EQ(reopened.m_listExecData[0].m_nResult, 0);
    // Evens out the field the file does not carry, so the comparison covers the rest of the
    // setting.
    reopened.m_Setting.m_nIecLevel = 2;
    EXPECT_EQ(reopened.m_Setting, doc.m_Setting);
}

// What a step shows is what it holds, and what a run would send.
TEST_F(KestrixDoc, DamagedStepFieldsComeInCorrected)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.m_Setting.m_ulPola = 0x10; // a polarity bit no step can have
    doc.m_Setting.m_outOutput.m_aopOutputPort[0].m_nSync = 7;
    ASSERT_TRUE(doc.MakeExecList());
    // One polarity bit makes one step, even bit 4. The step then has polarity 1, the value
    // CorrectFields gives to a number that is too high.
    ASSERT_EQ(doc.m_listExecData.size(), 1u);
    EXPECT_EQ(doc.m_listExecData[0].m_nPola, 1);
    EXPECT_EQ(doc.m_listExecData[0].m_nSync, 0);

    // Written into the list directly, past MakeExecList. Saving keeps such values as they are, so
    // the correction seen below happens on opening.
    doc.m_listExecData[0].m_nPola = 5;
    doc.m_listExecData[0].m_nOutputPort = 9;
    ASSERT_TRUE(doc.SaveFile(Path("damaged.ksx")).Ok());
    CKestrixDoc reopened;
    ASSERT_TRUE(reopened.OpenFile(Path("damaged.ksx"), 1).Ok());
    EXPECT_EQ(reopened.m_listExecData[0].m_nPola, 1);
    EXPECT_EQ(reopened.m_listExecData[0].m_nOutputPort, 0);
}

// The hash that ties a run to its file is of the bytes the document holds:
// none once the setting was edited or the file changed on disk.
TEST_F(KestrixDoc, TheFileHashIsOfTheBytesTheDocumentHolds)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    EXPECT_TRUE(doc.FileSha256().isEmpty());
    ASSERT_TRUE(doc.SaveFile(Path("held.ksx")).Ok());
    // Hashed here from the bytes on disk, so the check does not rest on the document's own
    // computation.
    const QByteArray saved = QCryptographicHash::hash(Read(Path("held.ksx")), QCryptographicHash::Sha256);
    EXPECT_EQ(doc.FileSha256(), saved);

    CKestrixDoc opened;
    ASSERT_TRUE(opened.OpenFile(Path("held.ksx"), 1).Ok());
    EXPECT_EQ(opened.FileSha256(), saved);
    CKestrixDoc edited = opened;
    // The setting passed in equals the one held: the call itself counts as an edit, even when
    // nothing changes.
    edited.SetSetting(edited.m_Setting);
    EXPECT_TRUE(edited.FileSha256().isEmpty());

    CKestrixDoc overwritten;
    ASSERT_TRUE(overwritten.OpenFile(Path("held.ksx"), 1).Ok());
    QFile file(Path("held.ksx"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    // The byte has to reach the file before the hash is asked for. The document then notices the
    // change without being opened again.
    file.close();
    EXPECT_TRUE(overwritten.FileSha256().isEmpty());
}

TEST_F(KestrixDoc, RefusalsGiveTheProgramsMessages)
{
    // Made for machine type 17 but opened below as type 1. The version case thus has both faults
    // and reports the version, which outranks the machine.
    const QByteArray file = KsxBytes::NewFile(17);
    // In the short text, h reads as a length of 104 with five bytes behind it. Twelve bytes of a
    // real file hold a 4-byte prefix and four characters of the title, too few to know the file
    // by.
    const struct {
        QByteArray bytes;
        CDocFileResult::Code nCode;
        const char* message;
    } cases[] = {
        {KsxBytes::Wide("Some other file") + file, CDocFileResult::DOC_NOT_OUR_FILE,
         "This file is not data for KESTRIX."},
        // Text, short or long: its first byte reads as a length the file cannot hold.
        {"hello\n", CDocFileResult::DOC_NOT_OUR_FILE, "This file is not data for KESTRIX."},
        {QByteArray("a text file of some length\n").repeated(20), CDocFileResult::DOC_NOT_OUR_FILE,
         "This file is not data for KESTRIX."},
        {file.left(12), CDocFileResult::DOC_NOT_OUR_FILE, "This file is not data for KESTRIX."},
        {QByteArray(file).replace(KsxBytes::Wide("File Ver.1.0.0.0"), KsxBytes::Wide("Ver.1")),
         CDocFileResult::DOC_VERSION_ERROR, "File version error."},
        {file, CDocFileResult::DOC_OTHER_MACHINE, "This data is for a type different from the connected machine."},
    };
    for (const auto& c : cases) {
        CKestrixDoc doc;
        const CDocFileResult result = doc.OpenFile(Write("refused.ksx", c.bytes), 1);
        EXPECT_EQ(result.m_nCode, c.nCode);
        EXPECT_EQ(result.m_strMessage, c.message);
    }
}

TEST_F(KestrixDoc, DamagedAndMissingFilesFailToOpen)
{
    CKestrixDoc doc;
    // The step block starts at byte 6508 of 7154, so a cut at 7000 leaves title, version and
    // setting whole and breaks inside the steps. The file is recognised and reported as damaged,
    // not as foreign.
    CDocFileResult result = doc.OpenFile(Write("cut.ksx", KsxBytes::NewFile(1).left(7000)), 1);
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_DAMAGED);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to open document.\nThe file is truncated or damaged"));

    result = doc.OpenFile(Path("missing.ksx"), 1);
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_EQ(result.m_strMessage, "Failed to open document.\n" + Path("missing.ksx") + ": No such file or directory");
}

// The file up to the step count, which claims nCount steps.
QByteArray UpToStepCount(int32_t nCount)
{
    const QByteArray file = KsxBytes::NewFile(1);
    const QByteArray count = KsxBytes::Wide("ExecDataCount");
    // Cuts the file before its own count item and puts the new one there. What follows, a hole or
    // real steps, is up to the caller.
    return file.left(file.indexOf(count)) + count + KsxBytes::Int(nCount);
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall again, so the
// difference of two readings is growth beyond the earlier peak, not memory in use.
long PeakMemoryBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// What a file claims is never allocated before it is read: a sparse file
// with room for a billion steps holds none, and a text can be no longer than
// the longest of the format.
TEST_F(KestrixDoc, HugeClaimsAreRefusedWithoutTheMemoryTheyClaim)
{
    constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    // 100 GiB leaves about 107 bytes a step, so the count cannot be refused for lack of room. The
    // zeros of the hole then read as empty texts, and the first step has no valid version. Title
    // and file version take 56 and 36 bytes, which puts the next text at byte 92. Both long texts
    // fit their files, the last with 9 bytes to spare, so the file size is no ground to refuse
    // them.
    const struct {
        const char* name;
        QByteArray head;
        qint64 nSize;
        CDocFileResult::Code nCode;
        const char* message;
    } cases[] = {
        {"a billion steps in 100 GiB", UpToStepCount(1'000'000'000), 100 * kGiB, CDocFileResult::DOC_VERSION_ERROR,
         "File version error."},
        {"a text of 2 GiB after the header",
         KsxBytes::Wide("Orvantec KESTRIX Data File") + KsxBytes::Wide("File Ver.1.0.0.0") + QByteArray("\xFF\xFF\xFF", 3)
             + KsxBytes::Int(0x7FFFFFF0),
         4 * kGiB, CDocFileResult::DOC_DAMAGED,
         "Failed to open document.\nThe file is damaged: the text at byte 92 claims 2147483632 characters; "
         "no text of a setting file has more than 512."},
        {"a first text of 2 GiB", QByteArray("\xFF\xFF\xFF", 3) + KsxBytes::Int(0x7FFFFFF0), 2 * kGiB,
         CDocFileResult::DOC_NOT_OUR_FILE, "This file is not data for KESTRIX."},
    };
    for (const auto& c : cases) {
        const QString strPath = Sparse("huge.ksx", c.head, c.nSize);
        // The skip ends the whole test, not just this case.
        if (strPath.isEmpty())
            GTEST_SKIP() << "no sparse files of " << c.nSize << " bytes here";
        const long nPeakBefore = PeakMemoryBytes();
        CKestrixDoc doc;
        const CDocFileResult result = doc.OpenFile(strPath, 1);
        EXPECT_EQ(result.m_nCode, c.nCode) << c.name;
        EXPECT_EQ(result.m_strMessage, c.message) << c.name << ": " << result.m_strMessage.toStdString();
        // 64 MiB is far below the smallest claim of 2 GiB, yet leaves room for ordinary buffers.
        EXPECT_LT(PeakMemoryBytes() - nPeakBefore, 64L * 1024 * 1024) << c.name;
    }
}

// Steps that fit in the file but not in memory: the file is refused, the
// program goes on. Run in a child process under a small address-space limit.
TEST_F(KestrixDoc, RunningOutOfMemoryWhileLoadingRefusesTheFile)
{
#ifdef KESTRIX_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's allocator ends the process where the program's would throw";
#endif
    constexpr int32_t kSteps = 300'000; // 24 MB of steps in memory, 25 MB of file
    // A step in 8-bit form with empty labels, which are read past: 1 + 22 bytes for label and
    // version, then twelve fields of 1 + 4, together 83. Times 300,000 that is 24.9 MB, so the
    // claimed count fits the file.
    QByteArray step = KsxBytes::Narrow("") + KsxBytes::Narrow("Exec Data Ver.1.0.0.0");
    for (int i = 0; i < 12; ++i)
        step += KsxBytes::Narrow("") + KsxBytes::Int(1);
    const QString strPath = Write("many.ksx", UpToStepCount(kSteps) + step.repeated(kSteps) + KsxBytes::Narrow(""));

    // The limit applies to the child alone. It is the present address space plus 8 MiB, less than
    // the steps need. Exit code 0 means a file error and an empty step list, and the message on
    // stderr is matched against the pattern below.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            long nPages = 0;
            if (FILE* pStatm = std::fopen("/proc/self/statm", "r")) {
                // The first number of statm is the size of the address space in pages, the
                // quantity that RLIMIT_AS limits.
                if (std::fscanf(pStatm, "%ld", &nPages) != 1)
                    nPages = 0;
                std::fclose(pStatm);
            }
            limit.rlim_cur = rlim_t(nPages) * rlim_t(sysconf(_SC_PAGESIZE)) + 8 * 1024 * 1024;
            setrlimit(RLIMIT_AS, &limit);
            CKestrixDoc doc;
            const CDocFileResult result = doc.OpenFile(strPath, 1);
            std::fputs(qPrintable(result.m_strMessage), stderr);
            std::_Exit(result.m_nCode == CDocFileResult::DOC_FILE_ERROR && doc.m_listExecData.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Failed to open document.\nThere is not enough memory to load the file.");
}

TEST_F(KestrixDoc, EmptyFileOpensAsAFreshRecordWithoutSteps)
{
    CKestrixDoc doc;
    doc.OnNewDocument(17, 0);
    // The step and type 17 held before give way to a fresh record. Its type 0 is accepted against
    // 17, so no machine is compared for an empty file. LoadDocument by itself reports zero bytes
    // as truncated; the exception belongs to OpenFile.
    EXPECT_TRUE(doc.OpenFile(Write("empty.ksx", {}), 17).Ok());
    EXPECT_EQ(doc.m_Setting, CSettingData());
    EXPECT_EQ(doc.m_Setting.m_ulMachineType, 0u);
    EXPECT_TRUE(doc.m_listExecData.empty());
}

// Opening never waits on a FIFO or reads a device; saving never replaces
// anything but a regular file.
TEST_F(KestrixDoc, OnlyRegularFilesAreReadOrReplaced)
{
    for (const SpecialFile& special : MakeSpecialFiles(m_dir.path())) {
        // Taken before saving, to see that the special file is still there afterwards and was not
        // replaced by a regular one.
        const mode_t nType = FileType(special.strPath);
        CKestrixDoc doc;
        doc.OnNewDocument(1, 0);
        const CDocFileResult saved = doc.SaveFile(special.strPath);
        EXPECT_EQ(saved.m_nCode, CDocFileResult::DOC_FILE_ERROR) << special.kind;
        EXPECT_TRUE(saved.m_strMessage.startsWith("Failed to save document.\n")) << special.kind;
        EXPECT_EQ(FileType(special.strPath), nType) << special.kind;
        EXPECT_FALSE(QFile::exists(Path("nowhere.ksx"))) << special.kind;

        const CDocFileResult opened = doc.OpenFile(special.strPath, 1);
        EXPECT_EQ(opened.m_nCode, CDocFileResult::DOC_FILE_ERROR) << special.kind;
        EXPECT_TRUE(opened.m_strMessage.startsWith("Failed to open document.\n")) << special.kind;
    }
    // These belong to the system, so they are opened but not saved to.
    for (const char* pszSystem : kSystemSpecialFiles) {
        CKestrixDoc doc;
        const CDocFileResult result = doc.OpenFile(pszSystem, 1);
        EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR) << pszSystem;
        EXPECT_EQ(result.m_strMessage, QString("Failed to open document.\n%1 is not a regular file.").arg(pszSystem));
    }
}

TEST_F(KestrixDoc, ALinkToASettingFileIsReadAndSavedThrough)
{
    CKestrixDoc doc;
    doc.OnNewDocument(17, 0);
    ASSERT_TRUE(doc.SaveFile(Path("real.ksx")).Ok());
    ASSERT_TRUE(QFile::link(Path("real.ksx"), Path("link.ksx")));
    // Differs from the first save, so the 5 read back at the end must have been written through
    // the link.
    doc.m_Setting.m_lTestTime = 5;
    EXPECT_TRUE(doc.SaveFile(Path("link.ksx")).Ok());
    // A save that renamed a new file over this path would turn the link into a regular file.
    EXPECT_EQ(FileType(Path("link.ksx")), S_IFLNK);
    CKestrixDoc reopened;
    ASSERT_TRUE(reopened.OpenFile(Path("link.ksx"), 17).Ok());
    EXPECT_EQ(reopened.m_Setting.m_lTestTime, 5);
}

// Such a name would reach the file system with other bytes: another file.
TEST_F(KestrixDoc, ANameThatIsNotUtf8IsRefused)
{
    const NonUtf8Path name(m_dir.path());
    // The content is a valid file, so the refusal can come from the name alone.
    ASSERT_TRUE(name.Create(KsxBytes::NewFile(1)));
    // Hidden files are listed too, so a temporary file left by the refused save would show.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    CKestrixDoc doc;
    const CDocFileResult opened = doc.OpenFile(name.strDecoded, 1);
    EXPECT_EQ(opened.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(opened.m_strMessage.contains("is not valid UTF-8")) << opened.m_strMessage.toStdString();

    doc.OnNewDocument(1, 0);
    const CDocFileResult saved = doc.SaveFile(name.strDecoded);
    EXPECT_EQ(saved.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(saved.m_strMessage.contains("is not valid UTF-8")) << saved.m_strMessage.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(KestrixDoc, FailedSaveKeepsThePreviousFile)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    const QString strPath = Path("kept.ksx");
    ASSERT_TRUE(doc.SaveFile(strPath).Ok());
    const QByteArray previous = Read(strPath);

    // Files may grow to 4 KiB only, so the 7154-byte save fails midway.
    doc.m_Setting.m_lTestTime = 5;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Just the soft limit is lowered. With the hard limit untouched, the process may raise it
    // again afterwards.
    const rlimit small{4096, limit.rlim_max};
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error instead, which the message below carries.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const CDocFileResult result = doc.SaveFile(strPath);
    // Restored before the first check, because the limit holds for whatever else the process
    // writes as well.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_EQ(result.m_strMessage, "Failed to save document.\nThe file could not be written completely: File too large");
    EXPECT_EQ(Read(strPath), previous);
    // A partly written file must not be left next to the kept one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"kept.ksx"});
}

TEST_F(KestrixDoc, SaveIntoAMissingFolderFails)
{
    CKestrixDoc doc;
    // Missing folders are an error; saving does not create them.
    const CDocFileResult result = doc.SaveFile(Path("no/such/folder.ksx"));
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to save document.\n"));
}

} // namespace
