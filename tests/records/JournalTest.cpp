// Run journals: what a run writes reads back the same, a record cut short
// by a crash is passed over, and only an unfinished run of the very same
// bytes is found for restoring.
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalLine.h"
#include "records/RunRecord.h"
#include "data/Sha256.h"
#include "records/JournalReader.h"
#include "records/KeptRun.h"
#include "records/JournalWriter.h"
#include "records/JournalFolder.h"
#include "records/JournalFixture.h"
#include "support/ProcessFileSizeLimit.h"
#include "support/QtPrinters.h"

#include "data/SafeFile.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class JournalTest : public JournalFixture
{
};

TEST(JournalLine, ARecordReadsBackAndAnyChangeFailsItsCheck)
{
    const QJsonObject record{{"event", "judged"}, {"comment", "two\nlines\tand a tab"}};
    QByteArray line = JournalLine::Encode(record);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    line.chop(1);
    EXPECT_EQ(JournalLine::Decode(line), record);
    line[3] = line[3] ^ 1;
    EXPECT_FALSE(JournalLine::Decode(line));
    EXPECT_FALSE(JournalLine::Decode(""));
    EXPECT_FALSE(JournalLine::Decode("{}\t"));
}

// The journal's own hash, checked against another implementation at every
// length around the block and padding boundaries, in one piece and in two.
TEST(Sha256, AgreesWithAnotherImplementation)
{
    QByteArray bytes;
    for (int n = 0; n <= 200; ++n) {
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const Sha256::Digest digest = Sha256::Of(bytes.constData(), size_t(bytes.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest.data()), 32), expected) << n << " bytes";
        Sha256 pieces;
        pieces.Add(bytes.constData(), size_t(n / 3));
        pieces.Add(bytes.constData() + n / 3, size_t(n - n / 3));
        const Sha256::Digest joined = pieces.Result();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(joined.data()), 32), expected) << n << " bytes in two";
        bytes.append(char(n * 37 + 11));
    }
}

// The record that ends a run on the way out of exit() reads as any other,
// its time included, also after a record cut short.
TEST_F(JournalTest, TheEndWrittenOnTheWayOutReadsBack)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 2);
        pRecord->EndAtExit("display lost");
        pRecord->End("closed"); // nothing after the end
    }
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.m_nSkipped, 0);
    EXPECT_EQ(run.Outcome(), "stopped (display lost)");
    EXPECT_EQ(run.StepsDone(), 2);
    QFile file(JournalPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray last = file.readAll().trimmed();
    last = last.mid(last.lastIndexOf('\n') + 1);
    const std::optional<QJsonObject> record = JournalLine::Decode(last);
    ASSERT_TRUE(record);
    const QDateTime time = QDateTime::fromString(record->value("time").toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(time.isValid()) << last.toStdString();
    EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
}

// What a run adds to its steps, the burst's time without the pauses and the
// instrument's errors (the EUT's fail input judging its step), is rebuilt
// from the journal to the millisecond.
TEST_F(JournalTest, ExposureAndInstrumentErrorsReadBack)
{
    const QString strEutFail = "EUT FAIL\nFail input detected.";
    RunNotes written;
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        pRecord->StepStarted(0);
        QTest::qWait(30);
        pRecord->Paused(0);
        QTest::qWait(200);
        pRecord->Resumed(0);
        QTest::qWait(30);
        pRecord->StepEnded(0);
        pRecord->StepStarted(1);
        QTest::qWait(20);
        pRecord->TestEnded(1, RunRecord::TestEnd::InstrumentError, strEutFail, true);
        pRecord->LinkReturned(true);
        written = pRecord->Notes();
        pRecord->End("closed");
    }
    ASSERT_EQ(written.size(), 2);
    EXPECT_GE(written[0].nExposureMs, 60);
    EXPECT_LT(written[0].nExposureMs, 200); // the pause is left out
    EXPECT_EQ(written[1].errors, QStringList({strEutFail}));
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.m_notes, written);
    EXPECT_EQ(run.m_steps.At(1), (Step{RESULT_FAIL, strEutFail, false}));
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, RESULT_FAIL);
    EXPECT_EQ(doc.m_listExecData[1].m_strComment, strEutFail);
}

// With a required criterion, what is observed judges the step by the rule;
// a result against the rule keeps its reason; a step that ends with nothing
// observed counts as "a". All of it reads back, criterion included.
TEST_F(JournalTest, ObservationsJudgeByTheRuleAndReadBack)
{
    using namespace PerformanceCriteria;
    RunNotes written;
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        pRecord->SetCriterion(Criterion::B);
        pRecord->Observe(0, Observed::a, {}, std::nullopt);
        pRecord->Observe(1, Observed::b, "display flickered", 2.5);
        pRecord->Observe(2, Observed::c, "EUT rebooted", 12);
        EXPECT_EQ(doc.m_listExecData[2].m_nResult, RESULT_FAIL);
        EXPECT_TRUE(pRecord->IsOverride(2, RESULT_PASS));
        pRecord->Judge(2, RESULT_PASS, "reboot by design", "the product standard allows a reboot");
        pRecord->StepStarted(3);
        pRecord->StepEnded(3);
        pRecord->Observe(4, Observed::d, "no output", std::nullopt);
        written = pRecord->Notes();
        pRecord->End("closed");
    }
    EXPECT_EQ(written[3].nObserved, Observed::a);
    EXPECT_EQ(written[2].strOverride, "the product standard allows a reboot");
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.m_criterion, Criterion::B);
    EXPECT_EQ(run.m_notes, written);
    QStringList results;
    for (const Step& step : Steps(run))
        results << ChoiceText(kResultChoices, step.nResult);
    EXPECT_EQ(results, QStringList({"PASS", "PASS", "PASS", "PASS", "FAIL", "------", "------", "------"}));
}

// A run killed with a criterion and observations comes back whole in the
// run that restores it.
TEST_F(JournalTest, ARestoreBringsBackTheCriterionAndTheObservations)
{
    using namespace PerformanceCriteria;
    {
        const std::unique_ptr<RunRecord> pKilled = Record();
        pKilled->SetCriterion(Criterion::C);
        pKilled->StepStarted(0);
        pKilled->StepEnded(0);
        pKilled->Observe(1, Observed::c, "display froze", 30);
    } // never ended: a kill
    const KeptRun killed = JournalReader::Read(JournalPath());
    QDir(Folder()).removeRecursively();
    doc.MakeExecList();
    const std::unique_ptr<RunRecord> pRestored = Record();
    pRestored->Restore(killed);
    EXPECT_EQ(pRestored->RequiredCriterion(), Criterion::C);
    EXPECT_EQ(pRestored->Notes(), killed.m_notes);
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, RESULT_PASS); // c meets C
    pRestored->End("closed");
    const KeptRun restored = JournalReader::Read(JournalPath());
    EXPECT_EQ(restored.m_criterion, Criterion::C);
    EXPECT_EQ(restored.m_notes, killed.m_notes);
}

// What is seen on the EUT is journaled as it happens; a step that ends with
// observations and no class gets the class they suggest: over by themselves
// b, an intervention c. All of it reads back.
TEST_F(JournalTest, EutObservationsSuggestTheClassAndReadBack)
{
    using namespace PerformanceCriteria;
    RunNotes written;
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        pRecord->SetCriterion(Criterion::B);
        EXPECT_EQ(pRecord->OpenEutObservation(EutObservation::kByOperator, {}), -1); // nothing started yet
        pRecord->StepStarted(0);
        const int nFlicker = pRecord->OpenEutObservation(EutObservation::kByOperator, {});
        pRecord->DescribeEutObservation(nFlicker, "display flickered");
        QTest::qWait(20);
        pRecord->CloseEutObservation(nFlicker);
        pRecord->StepEnded(0);
        pRecord->StepStarted(1);
        const int nLost = pRecord->OpenEutObservation("tcp:eut:502", "no answer from the EUT");
        pRecord->MarkEutReset(nLost);
        pRecord->CloseEutObservation(nLost);
        pRecord->StepEnded(1);
        written = pRecord->Notes();
        pRecord->End("closed");
    }
    EXPECT_EQ(written[0].nObserved, Observed::b);
    EXPECT_EQ(written[0].strEffect, "display flickered");
    EXPECT_GE(written[0].effectSeconds.value_or(0), 0.02);
    EXPECT_EQ(written[1].nObserved, Observed::c);
    EXPECT_EQ(written[1].eut.front().strSource, "tcp:eut:502");
    EXPECT_EQ(doc.m_listExecData[0].m_nResult, RESULT_PASS);
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, RESULT_FAIL);
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.m_notes, written);
}

TEST_F(JournalTest, WhatARunWritesReadsBackTheSame)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 5);
        pRecord->TestEnded(5, RunRecord::TestEnd::Stopped);
        EXPECT_NE(header.m_timeTest, 0); // stamped at the first confirmed start

        pRecord->Judge(1, RESULT_FAIL, "arc at 510 V\nsecond line", {}, {"Bob Jones", "arc seen on the video"});
        pRecord->Judge(6, RESULT_NONE, "not run: ünïcödé");
        pRecord->End("closed");
    }
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_TRUE(run.m_strError.isEmpty());
    EXPECT_EQ(run.m_nSkipped, 0);
    EXPECT_EQ(run.m_strSettingFile, dir.filePath("setting.ksx"));
    EXPECT_EQ(run.m_fileSha256, doc.FileSha256());
    EXPECT_EQ(run.m_header.m_strCompany, "Lab & Co");
    EXPECT_EQ(run.m_header.m_strOperator, "Ann \"A\" Smith");
    EXPECT_EQ(run.m_header.m_timeTest, header.m_timeTest);
    EXPECT_EQ(Steps(run), DocSteps({true, true, true, true, true, false, false, false}));
    EXPECT_EQ(run.StepsDone(), 5);
    EXPECT_EQ(run.m_nResumeStep, 5); // the stopped step
    EXPECT_EQ(run.Outcome(), "stopped");
    EXPECT_FALSE(run.IsUnfinished());

    // The report of the run rebuilds the same steps with the same judgements.
    QString strError;
    const std::optional<CKestrixDoc> made = run.MakeDocument(strError);
    ASSERT_TRUE(made) << strError.toStdString();
    EXPECT_EQ(made->m_listExecData, doc.m_listExecData);
}

TEST_F(JournalTest, AllJudgedAndCommentsDeletedReachEveryStep)
{
    const std::unique_ptr<RunRecord> pRecord = Record();
    pRecord->Judge(2, RESULT_NONE, "gone soon");
    pRecord->JudgeAll(RESULT_FAIL);
    pRecord->DeleteComments();
    RunSteps(*pRecord, 1);
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.m_steps.At(0), (Step{2, {}, true}));
    EXPECT_EQ(run.m_steps.At(1), (Step{0, {}, false}));
    EXPECT_EQ(run.m_steps.At(2), (Step{1, {}, false}));
    EXPECT_EQ(run.Outcome(), "running"); // its record still holds it
    EXPECT_FALSE(run.IsUnfinished());
}

// Wherever a crash cuts the last record, the records before it count and the
// journal is an unfinished run; ending it later still works.
TEST_F(JournalTest, ARecordCutShortIsPassedOverAtEveryByte)
{
    QByteArray before;
    QByteArray whole;
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 2);
        pRecord->Judge(0, RESULT_PASS, "kept", {}, {"Bob Jones", "note added"});
        QFile file(JournalPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        file.close();
        pRecord->StepEnded(2);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    const QString strCut = dir.filePath("cut.journal");
    const KeptRun expected = [&] {
        QFile file(strCut);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(before);
        file.close();
        return JournalReader::Read(strCut);
    }();
    EXPECT_EQ(expected.m_steps.At(0), (Step{2, "kept", true}));
    EXPECT_EQ(expected.m_nResumeStep, 2);
    for (qsizetype nCut = before.size(); nCut < whole.size(); ++nCut) {
        QFile file(strCut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(nCut));
        file.close();
        const KeptRun run = JournalReader::Read(strCut);
        SCOPED_TRACE(nCut);
        EXPECT_EQ(Steps(run), Steps(expected));
        EXPECT_EQ(run.m_nResumeStep, expected.m_nResumeStep);
        EXPECT_EQ(run.m_nSkipped, nCut == before.size() ? 0 : 1);
        EXPECT_TRUE(run.IsUnfinished());
    }
    // Setting aside a cut journal ends it; the cut record stays passed over.
    {
        QFile file(strCut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(before.size() + 5));
    }
    QString strError;
    ASSERT_TRUE(JournalFolder(dir.path()).SetAside(JournalReader::Read(strCut), "not restored", strError))
        << strError.toStdString();
    const KeptRun ended = JournalReader::Read(strCut);
    EXPECT_EQ(ended.Outcome(), "interrupted (not restored); damaged: 1 record unreadable");
    EXPECT_EQ(Steps(ended), Steps(expected));
}

TEST_F(JournalTest, OnlyAnUnfinishedRunOfTheSameBytesIsFoundForRestoring)
{
    const QString strFile = doc.m_strFilePath;
    const QByteArray sha = doc.FileSha256();
    JournalFolder folder(Folder());
    {
        Record()->End("closed");
    }
    EXPECT_FALSE(folder.FindUnfinished(strFile, sha));
    {
        const std::unique_ptr<RunRecord> pLive = Record();
        RunSteps(*pLive, 3);
        // A run that goes on is never taken for an unfinished one.
        EXPECT_FALSE(folder.FindUnfinished(strFile, sha));
    }
    const std::optional<KeptRun> found = folder.FindUnfinished(strFile, sha);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->StepsDone(), 3);

    QByteArray otherSha = sha;
    otherSha[0] = otherSha[0] ^ 1;
    EXPECT_FALSE(folder.FindUnfinished(strFile, otherSha));
    EXPECT_FALSE(folder.FindUnfinished(dir.filePath("other.ksx"), sha));
    EXPECT_FALSE(folder.FindUnfinished(strFile, {}));

    // A setting changed since it was opened matches no file.
    doc.SetSetting(doc.m_Setting);
    EXPECT_TRUE(doc.FileSha256().isEmpty());

    QString strError;
    ASSERT_TRUE(folder.SetAside(*found, "not restored", strError));
    EXPECT_FALSE(folder.FindUnfinished(strFile, sha));
}

TEST_F(JournalTest, AKeptRestoreIsTakenOnceAndOnlyForTheSameBytes)
{
    JournalFolder folder(Folder());
    KeptRun run;
    run.m_nStepCount = 8;
    run.m_strSettingFile = doc.m_strFilePath;
    run.m_fileSha256 = doc.FileSha256();
    folder.KeepRestore(run);
    EXPECT_FALSE(folder.TakeRestore(doc.m_strFilePath, "other bytes"));
    EXPECT_FALSE(folder.TakeRestore(doc.m_strFilePath, doc.FileSha256())); // dropped by the mismatch
    folder.KeepRestore(run);
    EXPECT_TRUE(folder.TakeRestore(doc.m_strFilePath, doc.FileSha256()));
    EXPECT_FALSE(folder.TakeRestore(doc.m_strFilePath, doc.FileSha256()));
}

TEST_F(JournalTest, JournalsArePrivateAndNeverWrittenThroughALink)
{
    {
        Record()->End("closed");
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(JournalPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A folder that is a link elsewhere is refused, and nothing is made there.
    QTemporaryDir elsewhere;
    const QString strLinked = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(elsewhere.path(), strLinked));
    RunRecord refused(doc, header);
    EXPECT_FALSE(refused.StartJournal(strLinked));
    EXPECT_FALSE(refused.ErrorString().isEmpty());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    // Ending a journal that is a link is refused too.
    const QString strLink = dir.filePath("link.journal");
    ASSERT_TRUE(QFile::link(JournalPath(), strLink));
    QString strError;
    KeptRun run = JournalReader::Read(JournalPath());
    run.m_strPath = strLink;
    EXPECT_FALSE(JournalFolder(Folder()).SetAside(run, "not restored", strError));
    EXPECT_EQ(JournalReader::Read(JournalPath()).Outcome(), "not started");
}

TEST_F(JournalTest, ReadingADamagedOrForeignFileNeverFails)
{
    const QString strPath = dir.filePath("damaged.journal");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"no records", QByteArray("garbage\n\n\0\1\n", 13)},
        {"a huge step count", JournalLine::Encode({{"event", "run-started"}, {"steps", 1e12}})},
        {"a step out of range",
         JournalLine::Encode({{"event", "run-started"}, {"steps", 2}})
             + JournalLine::Encode({{"event", "step-ended"}, {"step", 3}})
             + JournalLine::Encode({{"event", "step-ended"}, {"step", -1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const KeptRun run = JournalReader::Read(strPath);
        EXPECT_TRUE(run.StepsDone() == 0);
        QString strError;
        EXPECT_FALSE(run.MakeDocument(strError));
    }
    EXPECT_FALSE(JournalReader::Read(dir.filePath("missing.journal")).m_strError.isEmpty());
}

// A start that does not fit (it holds the whole setting) is no journal:
// nothing is left of it, and the run is told it has none.
TEST_F(JournalTest, AStartThatDoesNotFitLeavesNoJournal)
{
    ProcessFileSizeLimit limit(4096);
    RunRecord record(doc, header);
    EXPECT_FALSE(record.StartJournal(Folder()));
    EXPECT_FALSE(record.HasJournal());
    EXPECT_TRUE(record.ErrorString().endsWith("File too large")) << record.ErrorString().toStdString();
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// A record lost in the middle of a run is told at once, later records are
// still written, and the run is listed as "record incomplete": never as
// unfinished work to restore.
TEST_F(JournalTest, ARecordLostMidRunIsToldAndTheRunIsNeverOfferedForRestoring)
{
    std::unique_ptr<RunRecord> pRecord = Record();
    QSignalSpy failed(pRecord.get(), &RunRecord::WriteFailed);
    {
        ProcessFileSizeLimit limit(rlim_t(QFileInfo(JournalPath()).size() + 100));
        RunSteps(*pRecord, 2);
    }
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains("could not be written: File too large.\n"));
    EXPECT_TRUE(pRecord->IsIncomplete());
    pRecord->StepEnded(2);
    EXPECT_EQ(failed.size(), 1);
    pRecord.reset(); // killed: no end

    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_TRUE(run.Outcome().startsWith("record incomplete")) << run.Outcome().toStdString();
    EXPECT_TRUE(run.m_steps.At(2).bDone);
    EXPECT_FALSE(run.IsUnfinished());
    EXPECT_FALSE(JournalFolder(Folder()).FindUnfinished(doc.m_strFilePath, doc.FileSha256()));
}

// A run killed once its test had completed has nothing left to do.
TEST_F(JournalTest, ACompletedRunIsNeverOfferedForRestoring)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 7);
        pRecord->StepEnded(7);
        pRecord->TestEnded(7, RunRecord::TestEnd::Completed);
    } // killed before its end was recorded
    const KeptRun run = JournalReader::Read(JournalPath());
    EXPECT_EQ(run.Outcome(), "completed (end not recorded)");
    EXPECT_EQ(run.StepsDone(), 8);
    EXPECT_FALSE(JournalFolder(Folder()).FindUnfinished(doc.m_strFilePath, doc.FileSha256()));
}

} // namespace
