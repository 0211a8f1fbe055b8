// What a run tells the report document is the same whether the program
// reads it from its live run record or kestrix-cli from the run's journal.
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "records/RunRecord.h"
#include "report/RunReportInput.h"
#include "report/SweepSetting.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RunReportInputTest, ARestoredRunTellsItsDeviationsAndItsEndAliveAsFromItsJournal)
{
    QTemporaryDir dir;
    const JournalFolder folder(dir.path());
    CKestrixDoc doc;
    doc.m_Setting = SweepSetting();
    doc.MakeExecList();
    CTestProperty header;
    {
        RunRecord killed(doc, header); // never ended
        ASSERT_TRUE(killed.StartJournal(dir.path()));
        killed.StepStarted(0);
        killed.StepEnded(0);
        killed.StepStarted(1);
    }
    const KeptRun interrupted = folder.Runs().front();
    ASSERT_TRUE(interrupted.IsUnfinished());

    RunRecord record(doc, header);
    ASSERT_TRUE(record.StartJournal(dir.path()));
    record.Restore(interrupted);
    record.StepStarted(1);
    record.TestEnded(1, RunRecord::TestEnd::CommunicationLost);
    PdfReportInput live;
    AddRunToReportInput(record, header, live);
    record.End("closed");
    PdfReportInput kept;
    AddRunToReportInput(folder.Find(record.Name()), kept);

    const QStringList expected = {"The run goes on from the interrupted run " + interrupted.Name() + ".",
                                  "Step 2 was stopped before its end.", "The run ended: communication lost."};
    EXPECT_EQ(live.runDeviations, expected);
    EXPECT_EQ(kept.runDeviations, expected);
    EXPECT_TRUE(live.testEnded.isValid());
    EXPECT_EQ(live.testEnded, kept.testEnded);
    EXPECT_EQ(live.testStarted, kept.testStarted);
}

} // namespace
