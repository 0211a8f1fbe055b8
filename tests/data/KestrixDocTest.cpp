// The document's data: new documents, opening and saving files.
#include "data/CKestrixDoc.h"
#include "data/KsxBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

class KestrixDoc : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    doc.m_Setting.m_nIecLevel = 2;
    doc.m_listExecData[0].m_nResult = 2;
    ASSERT_TRUE(doc.SaveFile(Path("new.ksx")).Ok());

    CKestrixDoc reopened;
    reopened.m_nCurrentStep = 3;
    EXPECT_TRUE(reopened.OpenFile(Path("new.ksx"), 17).Ok());
    EXPECT_EQ(reopened.m_nCurrentStep, 0);
    EXPECT_EQ(reopened.m_Setting.m_nIecLevel, 4);
    EXPECT_EQ(reopened.m_listExecData[0].m_nResult, 0);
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
    ASSERT_EQ(doc.m_listExecData.size(), 1u);
    EXPECT_EQ(doc.m_listExecData[0].m_nPola, 1);
    EXPECT_EQ(doc.m_listExecData[0].m_nSync, 0);

    doc.m_listExecData[0].m_nPola = 5;
    doc.m_listExecData[0].m_nOutputPort = 9;
    ASSERT_TRUE(doc.SaveFile(Path("damaged.ksx")).Ok());
    CKestrixDoc reopened;
    ASSERT_TRUE(reopened.OpenFile(Path("damaged.ksx"), 1).Ok());
    EXPECT_EQ(reopened.m_listExecData[0].m_nPola, 1);
    EXPECT_EQ(reopened.m_listExecData[0].m_nOutputPort, 0);
}

TEST_F(KestrixDoc, RefusalsGiveTheProgramsMessages)
{
    const QByteArray file = KsxBytes::NewFile(17);
    const struct {
        QByteArray bytes;
        CDocFileResult::Code nCode;
        const char* message;
    } cases[] = {
        {KsxBytes::Wide("Some other file") + file, CDocFileResult::DOC_NOT_OUR_FILE,
         "This file is not data for KESTRIX."},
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
    CDocFileResult result = doc.OpenFile(Write("cut.ksx", KsxBytes::NewFile(1).left(7000)), 1);
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_DAMAGED);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to open document.\nThe file is truncated or damaged"));

    result = doc.OpenFile(Path("missing.ksx"), 1);
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to open document.\n"));
}

TEST_F(KestrixDoc, EmptyFileOpensAsAFreshRecordWithoutSteps)
{
    CKestrixDoc doc;
    doc.OnNewDocument(17, 0);
    EXPECT_TRUE(doc.OpenFile(Write("empty.ksx", {}), 17).Ok());
    EXPECT_EQ(doc.m_Setting, CSettingData());
    EXPECT_EQ(doc.m_Setting.m_ulMachineType, 0u);
    EXPECT_TRUE(doc.m_listExecData.empty());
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
    const rlimit small{4096, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const CDocFileResult result = doc.SaveFile(strPath);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to save document.\n"));
    EXPECT_EQ(Read(strPath), previous);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"kept.ksx"});
}

TEST_F(KestrixDoc, SaveIntoAMissingFolderFails)
{
    CKestrixDoc doc;
    const CDocFileResult result = doc.SaveFile(Path("no/such/folder.ksx"));
    EXPECT_EQ(result.m_nCode, CDocFileResult::DOC_FILE_ERROR);
    EXPECT_TRUE(result.m_strMessage.startsWith("Failed to save document.\n"));
}

} // namespace
