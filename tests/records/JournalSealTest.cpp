// The sealed journal: its records form a chain that the end seals; every
// kind of tampering is named by the first line that does not fit; a run
// cut short verifies up to its last whole record; amendments carry who and
// why, and one after an approval voids it; a plan run's journal is sealed
// too and vouches for the seals of its ports' runs.
#include "lab/TestPlan.h"
#include "records/JournalChain.h"
#include "records/JournalFixture.h"
#include "records/JournalFolder.h"
#include "records/JournalLine.h"
#include "records/JournalReader.h"
#include "records/KeptPlanRun.h"
#include "records/PlanJournal.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using PerformanceCriteria::Observed;

class JournalSealTest : public JournalFixture
{
protected:
    // A run of three steps, ended; its seal.
    QByteArray EndedRun()
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        pRecord->SetOperator("Ann Smith");
        RunSteps(*pRecord, 3);
        pRecord->StepEnded(3);
        pRecord->End("closed");
        return pRecord->Seal();
    }

    QList<QByteArray> Lines() const
    {
        QFile file(JournalPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeLast(); // after the last line feed
        return lines;
    }

    void WriteLines(const QList<QByteArray>& lines) const
    {
        QFile file(JournalPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n') + '\n');
    }

    // The line re-encoded with its fields changed by change, its link kept
    // and its check made to fit: a careful forger's work.
    static QByteArray Forged(const QByteArray& line, const std::function<void(QJsonObject&)>& change)
    {
        QJsonObject record = *JournalLine::Decode(line);
        const QByteArray link = JournalChain::LinkOf(JournalLine::JsonOf(line)).toByteArray();
        record.remove("prev");
        change(record);
        return JournalLine::Encode(record, link).chopped(1);
    }

    KeptRun Read() const { return JournalReader::Read(JournalPath()); }

    // A run of two steps performed by Ann Smith, ended and approved by Bob Jones.
    std::unique_ptr<RunRecord> ApprovedRun()
    {
        std::unique_ptr<RunRecord> pRecord = Record();
        pRecord->SetOperator("Ann Smith");
        RunSteps(*pRecord, 1);
        pRecord->StepEnded(1);
        pRecord->End("closed");
        QString strError;
        EXPECT_TRUE(pRecord->Approve("Bob Jones", strError)) << strError.toStdString();
        return pRecord;
    }
};

TEST_F(JournalSealTest, ARunsRecordsHoldTogetherAndItsEndSealsThem)
{
    const QByteArray seal = EndedRun();
    const KeptRun run = Read();
    EXPECT_TRUE(run.m_chain.HasChain());
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(seal.size(), 64);
    EXPECT_EQ(run.m_chain.Seal(), seal);
    EXPECT_EQ(run.SealText(), QString::fromLatin1(seal));
    EXPECT_EQ(run.m_chain.LastFitting(), Lines().size());
    EXPECT_EQ(run.m_audit.performer.strName, "Ann Smith");
    EXPECT_FALSE(run.m_audit.performer.strLogin.isEmpty());
}

TEST_F(JournalSealTest, EachKindOfTamperingIsNamedByItsFirstLine)
{
    EndedRun();
    const QList<QByteArray> original = Lines();
    const qsizetype nLast = original.size(); // the end, from 1
    struct Case {
        const char* szWhat;
        std::function<QList<QByteArray>(QList<QByteArray>)> tamper;
        int nLine; // named by verify
        const char* szWhy;
    };
    const Case cases[] = {
        {"a byte changed in an old record",
         [](QList<QByteArray> lines) {
             lines[5].replace("\"step\":1", "\"step\":2");
             return lines;
         },
         6, "changed or damaged"},
        {"an old record changed, its check made to fit",
         [](QList<QByteArray> lines) {
             lines[6] = Forged(lines[6], [](QJsonObject& record) { record["result"] = "FAIL"; });
             return lines;
         },
         8, "does not follow"},
        {"a record removed",
         [](QList<QByteArray> lines) {
             lines.removeAt(6);
             return lines;
         },
         7, "does not follow"},
        {"two records swapped",
         [](QList<QByteArray> lines) {
             lines.swapItemsAt(6, 7);
             return lines;
         },
         7, "does not follow"},
        {"a line inserted before the seal",
         [](QList<QByteArray> lines) {
             lines.insert(5, "inserted by someone");
             return lines;
         },
         6, "no part of the chain"},
        {"10 MiB of NULs inserted before the seal",
         [](QList<QByteArray> lines) {
             lines.insert(5, QByteArray(10 * 1024 * 1024, '\0'));
             return lines;
         },
         6, "no part of the chain"},
        {"a record inserted before the seal, its check wrong",
         [](QList<QByteArray> lines) {
             QByteArray forged = Forged(lines[6], [](QJsonObject& record) { record["result"] = "FAIL"; });
             forged.back() = forged.back() == '0' ? '1' : '0';
             lines.insert(7, forged);
             return lines;
         },
         8, "no part of the chain"},
        {"a record appended after the seal",
         [](QList<QByteArray> lines) {
             const QByteArray link = JournalChain::Hash(JournalLine::JsonOf(lines.last()));
             lines << JournalLine::Encode({{"event", "judged"}, {"step", 1}, {"result", "FAIL"}}, link).chopped(1);
             return lines;
         },
         int(nLast) + 1, "appended after the seal"},
        {"an unlinked record appended after the seal",
         [](QList<QByteArray> lines) {
             lines << JournalLine::Encode({{"event", "judged"}, {"step", 1}, {"result", "FAIL"}}).chopped(1);
             return lines;
         },
         int(nLast) + 1, "appended after the seal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteLines(c.tamper(original));
        const KeptRun run = Read();
        EXPECT_TRUE(run.IsRun()); // still listed and reported
        EXPECT_FALSE(run.m_chain.Holds());
        EXPECT_EQ(run.m_chain.BrokenAt(), c.nLine);
        EXPECT_TRUE(run.m_chain.Why().contains(QLatin1String(c.szWhy))) << run.m_chain.Why().toStdString();
        EXPECT_TRUE(run.m_chain.Seal().isEmpty());
        EXPECT_TRUE(run.SealText().startsWith("record does not verify")) << run.SealText().toStdString();
    }
}

TEST_F(JournalSealTest, ARunCutShortVerifiesUpToItsLastWholeRecordAndItsEndSealsIt)
{
    {
        const std::unique_ptr<RunRecord> pRecord = Record();
        RunSteps(*pRecord, 2);
    }
    QList<QByteArray> lines = Lines();
    const qsizetype nWhole = lines.size() - 1;
    lines.last().chop(20); // the last record cut short by a crash
    QFile file(JournalPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    KeptRun run = Read();
    EXPECT_TRUE(run.m_chain.Holds());
    EXPECT_TRUE(run.m_chain.Seal().isEmpty());
    EXPECT_EQ(run.m_chain.LastFitting(), nWhole);
    EXPECT_EQ(run.SealText(), "unsealed");

    // Set aside: its end links past the cut line and seals the run.
    QString strError;
    ASSERT_TRUE(JournalFolder(Folder()).SetAside(run, "declined", strError)) << strError.toStdString();
    run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_chain.Seal().size(), 64);
}

TEST_F(JournalSealTest, TheEndWrittenOnTheWayOutSealsTheChainToo)
{
    const std::unique_ptr<RunRecord> pRecord = Record();
    RunSteps(*pRecord, 1);
    pRecord->EndAtExit("SIGTERM");
    const KeptRun run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_chain.Seal(), pRecord->Seal());
    EXPECT_EQ(run.m_strCause, "SIGTERM");
}

TEST_F(JournalSealTest, JournalsWrittenBeforeTheChainStillReadAndSaySo)
{
    QDir().mkpath(Folder());
    QFile file(QDir(Folder()).filePath("run-2026-01-01-000000.000Z-01.journal"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(JournalLine::Encode({{"event", "run-started"}, {"steps", 2}, {"file", "/lab/old.ksx"}})
               + JournalLine::Encode({{"event", "step-ended"}, {"step", 1}, {"result", "PASS"}})
               + JournalLine::Encode({{"event", "run-ended"}, {"how", "completed"}}));
    file.close();
    const KeptRun run = Read();
    EXPECT_TRUE(run.IsRun());
    EXPECT_EQ(run.StepsDone(), 1);
    EXPECT_FALSE(run.m_chain.HasChain());
    EXPECT_TRUE(run.SealText().startsWith("no chain"));
}

// Until the run is released a change is an ordinary record of who, when,
// old and new, also after the run's end; once released it is an amendment
// that needs who and why.
TEST_F(JournalSealTest, AChangeOfAReleasedRunIsAnAmendmentWithWhoAndWhy)
{
    const std::unique_ptr<RunRecord> pRecord = Record();
    pRecord->SetOperator("Ann Smith");
    RunSteps(*pRecord, 2); // steps 1 and 2 ended, step 3 under way
    EXPECT_FALSE(pRecord->JudgeAmends(0, RESULT_FAIL, {}));
    EXPECT_TRUE(pRecord->Judge(0, RESULT_FAIL, "display froze"));
    pRecord->StepEnded(2);
    pRecord->End("closed");
    EXPECT_TRUE(pRecord->Observe(1, Observed::c, "rebooted", 12)); // after the end, still no reason
    EXPECT_TRUE(Read().m_chain.Holds());
    QString strError;
    ASSERT_TRUE(pRecord->IssueReport("R-0001", {}, {}, strError)) << strError.toStdString();
    ASSERT_TRUE(pRecord->IsReleased());

    const qsizetype nBefore = Lines().size();
    EXPECT_TRUE(pRecord->JudgeAmends(0, RESULT_PASS, {}));
    EXPECT_FALSE(pRecord->JudgeAmends(0, RESULT_FAIL, "display froze")); // nothing changes
    // Without a reason, or without a name, nothing is written.
    EXPECT_FALSE(pRecord->Judge(0, RESULT_PASS, {}, {}, {"Bob Jones", " "}));
    EXPECT_FALSE(pRecord->Observe(1, Observed::b, "rebooted", 12, {"", "reset seen late"}));
    EXPECT_EQ(Lines().size(), nBefore);
    EXPECT_TRUE(pRecord->Judge(0, RESULT_PASS, "display froze", {}, {"Bob Jones", "seen on the video"}));

    const KeptRun run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_steps.At(0).nResult, RESULT_PASS);
    EXPECT_EQ(run.m_steps.At(0).strComment, "display froze");
    EXPECT_EQ(run.m_notes.value(1).nObserved, Observed::c);
    ASSERT_EQ(run.m_audit.amendments.size(), 1);
    const RunAudit::Amendment& amendment = run.m_audit.amendments.front();
    EXPECT_EQ(amendment.strBy, "Bob Jones");
    EXPECT_EQ(amendment.strReason, "seen on the video");
    EXPECT_TRUE(amendment.time.isValid());
    EXPECT_EQ(amendment.ChangeTexts(), QStringList({"step 1 result: \"FAIL\" -> \"PASS\""}));
}

// The reason for a result against the rule is part of the judgement: a new
// reason alone is a change, the same one again is none.
TEST_F(JournalSealTest, ANewReasonForAnOverrideIsAChange)
{
    const std::unique_ptr<RunRecord> pRecord = Record();
    pRecord->SetCriterion(PerformanceCriteria::Criterion::B);
    RunSteps(*pRecord, 1);
    ASSERT_TRUE(pRecord->Observe(0, Observed::c, "rebooted", 12)); // FAIL by the rule
    ASSERT_TRUE(pRecord->Judge(0, RESULT_PASS, {}, "allowed by the plan"));
    EXPECT_TRUE(pRecord->JudgeChangesStep(0, RESULT_PASS, {}, "allowed by the product standard"));
    ASSERT_TRUE(pRecord->Judge(0, RESULT_PASS, {}, "allowed by the product standard"));
    const qsizetype nLines = Lines().size();
    EXPECT_FALSE(pRecord->JudgeChangesStep(0, RESULT_PASS, {}, "allowed by the product standard"));
    ASSERT_TRUE(pRecord->Judge(0, RESULT_PASS, {}, "allowed by the product standard"));
    EXPECT_EQ(Lines().size(), nLines);
    EXPECT_EQ(Read().m_notes.value(0).strOverride, "allowed by the product standard");
}

TEST_F(JournalSealTest, AnApprovalNamesTheSealAndAnAmendmentAfterItVoidsIt)
{
    std::unique_ptr<RunRecord> pRecord = Record();
    pRecord->SetOperator("Ann Smith");
    RunSteps(*pRecord, 1);
    QString strError;
    EXPECT_FALSE(pRecord->Approve("Bob Jones", strError)); // not finished
    EXPECT_EQ(strError, "Only a finished run can be approved.");
    pRecord->StepEnded(1);
    pRecord->End("closed");
    EXPECT_FALSE(pRecord->Approve("ann smith", strError)); // the operator himself
    EXPECT_TRUE(strError.contains("another person"));
    const QByteArray seal = pRecord->Seal();
    ASSERT_TRUE(pRecord->Approve("Bob Jones", strError)) << strError.toStdString();

    KeptRun run = Read();
    ASSERT_TRUE(run.m_audit.approval.has_value());
    EXPECT_EQ(run.m_audit.approval->seal, seal);
    EXPECT_FALSE(run.m_audit.approval->bVoid);
    EXPECT_TRUE(run.m_audit.ApprovalText().startsWith("Bob Jones"));
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_NE(run.m_chain.Seal(), seal); // the approval seals anew

    // An amendment after the end, as kestrix-cli judge makes it.
    pRecord.reset(); // its journal is let go
    RunRecord later(doc, header);
    ASSERT_TRUE(later.ContinueJournal(run));
    EXPECT_TRUE(later.IsReleased());
    EXPECT_TRUE(later.Judge(0, RESULT_FAIL, {}, {}, {"Bob Jones", "reviewed the log"}));
    run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_audit.ApprovalText(), "approval void: amended after approval");
    EXPECT_TRUE(run.Outcome().endsWith("approval void: amended after approval")) << run.Outcome().toStdString();
}

// A report issued is recorded after the seal without changing it or voiding
// the approval; any other record there still breaks the chain.
TEST_F(JournalSealTest, AReportIssuedFollowsTheSealWithoutChangingIt)
{
    std::unique_ptr<RunRecord> pRecord = ApprovedRun();
    QString strError;
    const QByteArray seal = pRecord->Seal();
    ASSERT_TRUE(pRecord->IssueReport("R-0001", {}, {}, strError)) << strError.toStdString();
    EXPECT_EQ(pRecord->Seal(), seal);
    pRecord.reset();

    KeptRun run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_chain.Seal(), seal);
    EXPECT_EQ(run.m_audit.ApprovalText().left(9), "Bob Jones");
    ASSERT_EQ(run.m_audit.reports.size(), 1);
    EXPECT_EQ(run.m_audit.reports[0].seal, seal);
    RunRecord later(doc, header);
    ASSERT_TRUE(later.ContinueJournal(run));
    ASSERT_TRUE(later.IssueReport("R-0002", run.m_audit.LastReportNumber(), {}, strError)) << strError.toStdString();
    run = Read();
    EXPECT_TRUE(run.m_chain.Holds()) << run.m_chain.Why().toStdString();
    EXPECT_EQ(run.m_audit.reports.last().strSupersedes, "R-0001");
    later.LinkReturned(false); // no record of the run follows its end
    EXPECT_EQ(Read().m_chain.Why(), "it was appended after the seal");
}

// A forger who rewrites a result and recomputes the whole chain leaves the
// approval and the reports issued naming seals the chain no longer has.
TEST_F(JournalSealTest, ARecomputedChainNoLongerHoldsTheSealsItsRecordsName)
{
    std::unique_ptr<RunRecord> pRecord = ApprovedRun();
    QString strError;
    ASSERT_TRUE(pRecord->IssueReport("R-0001", {}, {}, strError)) << strError.toStdString();
    pRecord.reset();
    ASSERT_TRUE(Read().m_chain.Holds());

    QList<QByteArray> lines = Lines();
    const qsizetype nEnded = lines.indexOf(*std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray& line) {
        return line.contains("\"event\":\"step-ended\"");
    }));
    for (qsizetype i = nEnded; i < lines.size(); ++i) {
        const QByteArray link = JournalChain::Hash(JournalLine::JsonOf(lines[i - 1]));
        QJsonObject record = *JournalLine::Decode(lines[i]);
        record.remove("prev");
        if (i == nEnded)
            record["result"] = "FAIL";
        lines[i] = JournalLine::Encode(record, link).chopped(1);
    }
    WriteLines(lines);
    const KeptRun run = Read();
    EXPECT_FALSE(run.m_chain.Holds());
    EXPECT_EQ(run.m_chain.BrokenAt(), lines.size() - 1); // the approval
    EXPECT_TRUE(run.m_chain.Why().contains("names the seal")) << run.m_chain.Why().toStdString();
}

// The plan journal records the seal each port's run had when the port
// ended: the plan run verifies while its own records hold and every run it
// names still holds that seal; amending the run later seals it anew and
// keeps the old seal in its chain.
TEST_F(JournalSealTest, APlanRunVouchesForTheSealsOfItsPortsRuns)
{
    TestPlan plan;
    for (const auto& [szName, nKind] : {std::pair{"AC mains", BurstPresets::PortKind::AcPower},
                                        std::pair{"PE", BurstPresets::PortKind::ProtectiveEarth}})
        plan.m_ports.push_back(plan.MakePort(szName, nKind, BurstPresets::Level::L3, BurstPresets::Frequency::kHz5));
    QString strError;
    std::unique_ptr<PlanJournal> pPlan =
        PlanJournal::Start(PlanJournal::FolderIn(Folder()), dir.filePath("plan.ksp"), plan.Sha256(), plan, strError);
    ASSERT_TRUE(pPlan) << strError.toStdString();
    EndedRun();
    const KeptRun port = Read();
    pPlan->CouplingConfirmed(0, "AC mains", "Connect 'AC mains' to the coupling network on L1, N, PE, then press OK");
    pPlan->PortStarted(0, "AC mains", port.Name());
    pPlan->PortEnded(0, "AC mains", "completed", &port);
    pPlan->PortSkipped(1, "PE", "no PE terminal");
    ASSERT_TRUE(pPlan->End("completed"));
    const QString strPlan = pPlan->Path();
    pPlan.reset();

    const KeptPlanRun kept = *KeptPlanRun::Read(strPlan);
    EXPECT_TRUE(kept.Name().startsWith("plan-"));
    EXPECT_EQ(kept.m_chain.Seal().size(), 64) << kept.m_chain.SealText().toStdString();
    EXPECT_EQ(kept.m_ports[0].strLevel, "3 (2 kV)");
    EXPECT_EQ(kept.m_ports[0].strCoupling, "cdn:L1,N,PE");
    EXPECT_EQ(kept.m_ports[0].endedSeal, port.m_chain.Seal());
    EXPECT_EQ(kept.m_ports[1].strSkipped, "no PE terminal");
    const auto problems = [&] { return KeptPlanRun::Read(strPlan)->Problems(JournalFolder(Folder())).join('\n'); };
    EXPECT_EQ(problems(), "");

    const auto bytesOf = [](const QString& strPath) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto write = [](const QString& strPath, const QByteArray& bytes) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray runBytes = bytesOf(port.m_strPath);
    const QByteArray planBytes = bytesOf(strPlan);
    const QString strPort = QString("Port 1 \"AC mains\": the run %1 ").arg(port.Name());
    const struct {
        const char* name;
        std::function<void()> tamper;
        QString strExpected;
    } cases[] = {
        {"the port's run changed",
         [&] {
             QList<QByteArray> lines = runBytes.split('\n');
             const auto step = std::find_if(lines.begin(), lines.end(),
                                            [](const QByteArray& line) { return line.contains("step-ended"); });
             *step = Forged(*step, [](QJsonObject& record) { record["step"] = 2; });
             write(port.m_strPath, lines.join('\n'));
         },
         strPort + "does not verify: record "},
        {"the port's run swapped for another sealed run",
         [&] {
             EndedRun();
             write(port.m_strPath, bytesOf(JournalFolder(Folder()).Runs().back().m_strPath));
         },
         strPort + "no longer holds the seal " + QString::fromLatin1(port.m_chain.Seal())},
        {"the plan's own record changed",
         [&] {
             write(strPlan, QByteArray(planBytes).replace("no PE terminal", "no PE termina1"));
         },
         "The plan run " + kept.Name() + " does not verify: record 5 does not fit: it was changed or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.tamper();
        EXPECT_TRUE(problems().startsWith(c.strExpected)) << problems().toStdString();
        write(port.m_strPath, runBytes);
        write(strPlan, planBytes);
    }

    RunRecord later(doc, header);
    ASSERT_TRUE(later.ContinueJournal(JournalReader::Read(port.m_strPath)));
    ASSERT_TRUE(later.Judge(0, RESULT_FAIL, {}, {}, {"Bob Jones", "reviewed the log"}));
    EXPECT_EQ(problems(), "");
}

} // namespace
