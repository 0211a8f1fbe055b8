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

// Drives a RunRecord with a journal in a temporary folder, then fills one PdfReportInput from the
// live record and another from the journal found under the same run name, and expects them to
// agree. The first test restores a run that never ended into a second record; the second approves
// a run and amends it afterwards. StartJournal comes before the events in both, so the journal can
// hold them.
TEST(RunReportInputTest, ARestoredRunTellsItsDeviationsAndItsEndAliveAsFromItsJournal)
{
    QTemporaryDir dir;
    const JournalFolder folder(dir.path());
    CKestrixDoc doc;
    doc.m_Setting = SweepSetting();
    doc.MakeExecList();
    CTestProperty header;
    {
        // The inner scope destroys this record without a call to End, so its journal stays
        // unfinished, with step 0 ended and step 1 only started.
        RunRecord killed(doc, header); // never ended
        ASSERT_TRUE(killed.StartJournal(dir.path()));
        killed.StepStarted(0);
        killed.StepEnded(0);
        killed.StepStarted(1);
    }
    // Read before the second record starts its journal in the same folder, so front() can only be
    // the killed run.
    const KeptRun interrupted = folder.Runs().front();
    ASSERT_TRUE(interrupted.IsUnfinished());

    RunRecord record(doc, header);
    ASSERT_TRUE(record.StartJournal(dir.path()));
    record.Restore(interrupted);
    record.StepStarted(1);
    record.TestEnded(1, RunRecord::TestEnd::CommunicationLost);
    PdfReportInput live;
    AddRunToReportInput(record, header, live);
    // The live input is already filled here, so testEnded matches below only if closing the record
    // leaves the end told by TestEnded as it was.
    record.End("closed");
    PdfReportInput kept;
    AddRunToReportInput(folder.Find(record.Name()), kept);

    // Steps count from 0 in the calls and from 1 in the texts, so step 1 is told as "Step 2".
    const QStringList expected = {"The run goes on from the interrupted run " + interrupted.Name() + ".",
                                  "Step 2 was stopped before its end.", "The run ended: communication lost."};
    EXPECT_EQ(live.runDeviations, expected);
    EXPECT_EQ(kept.runDeviations, expected);
    EXPECT_TRUE(live.testEnded.isValid());
    EXPECT_EQ(live.testEnded, kept.testEnded);
    EXPECT_EQ(live.testStarted, kept.testStarted);
}

// A run approved from the dialog (which ends it) and amended afterwards:
// its journal tells the document what the live record does, field for field.
TEST(RunReportInputTest, AnApprovedAndAmendedRunTellsTheSameAliveAsFromItsJournal)
{
    QTemporaryDir dir;
    CKestrixDoc doc;
    doc.m_Setting = SweepSetting();
    doc.MakeExecList();
    CTestProperty header;
    RunRecord record(doc, header);
    ASSERT_TRUE(record.StartJournal(dir.path()));
    record.SetOperator("Ann Smith");
    record.SetCriterion(PerformanceCriteria::Criterion::B);
    for (int i = 0; i < 2; ++i) {
        record.StepStarted(i);
        record.StepEnded(i);
    }
    record.TestEnded(-1, RunRecord::TestEnd::Completed);
    ASSERT_TRUE(record.Observe(0, PerformanceCriteria::Observed::c, "rebooted", 12)); // before release
    record.End("approved");
    QString strError;
    ASSERT_TRUE(record.Approve("Bob Jones", strError)) << strError.toStdString();
    // Comes after Approve and is the one amendment expected below; the earlier Observe adds none.
    ASSERT_TRUE(record.Judge(1, RESULT_FAIL, "flicker", {}, {"Bob Jones", "seen on the video"}));
    PdfReportInput live;
    AddRunToReportInput(record, header, live);
    PdfReportInput kept;
    AddRunToReportInput(JournalFolder(dir.path()).Find(record.Name()), kept);

    EXPECT_EQ(live.runDeviations, QStringList());
    EXPECT_EQ(kept.runDeviations, live.runDeviations);
    EXPECT_EQ(kept.strSeal, live.strSeal);
    // An assertion, because the next lines dereference both.
    ASSERT_TRUE(live.performed && kept.performed);
    EXPECT_EQ(kept.performed->strName, live.performed->strName);
    EXPECT_EQ(kept.performed->time, live.performed->time);
    EXPECT_EQ(kept.approved.has_value(), live.approved.has_value());
    ASSERT_EQ(live.amendments.size(), 1u);
    ASSERT_EQ(kept.amendments.size(), 1u);
    EXPECT_EQ(kept.amendments[0].strText, live.amendments[0].strText);
    EXPECT_EQ(kept.amendments[0].strWho, live.amendments[0].strWho);
}

} // namespace
