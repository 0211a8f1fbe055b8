#pragma once

#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/KeptRun.h"
#include "records/RunRecord.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using Step = KeptRun::Step;

// A setting of eight steps saved in a folder of its own, and runs of it
// recorded in the journal folder beside it.
class JournalFixture : public testing::Test
{
protected:
    JournalFixture()
    {
        doc.OnNewDocument(1, 0);
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 570, 10, {}, {}}; // 8 steps
        const QString strPath = dir.filePath("setting.ksx");
        EXPECT_TRUE(doc.SaveFile(strPath).Ok());
        doc.MakeExecList();
        header.m_strCompany = "Lab & Co";
        header.m_strOperator = "Ann \"A\" Smith";
    }

    QString Folder() const { return dir.filePath("journal"); }

    // A run's record with its journal in Folder().
    std::unique_ptr<RunRecord> Record()
    {
        auto pRecord = std::make_unique<RunRecord>(doc, header);
        EXPECT_TRUE(pRecord->StartJournal(Folder())) << pRecord->ErrorString().toStdString();
        return pRecord;
    }

    // A run of steps 1 to nEnded ended normally and step nEnded + 1 started,
    // as the sequencer records it.
    static void RunSteps(RunRecord& record, int nEnded)
    {
        for (int i = 0; i < nEnded; ++i) {
            record.StepStarted(i);
            record.StepEnded(i);
        }
        record.StepStarted(nEnded);
    }

    // The steps of a run as a list, one a step.
    static std::vector<Step> Steps(const KeptRun& run)
    {
        std::vector<Step> steps;
        for (int i = 0; i < run.m_nStepCount; ++i)
            steps.push_back(run.m_steps.At(i));
        return steps;
    }

    std::vector<Step> DocSteps(const std::vector<bool>& done) const
    {
        std::vector<Step> steps;
        for (size_t i = 0; i < doc.m_listExecData.size(); ++i)
            steps.push_back({doc.m_listExecData[i].m_nResult, doc.m_listExecData[i].m_strComment, done[i]});
        return steps;
    }

    // The journal of the only run in the folder.
    QString JournalPath() const
    {
        const QStringList names = QDir(Folder()).entryList({"*.journal"}, QDir::Files);
        EXPECT_EQ(names.size(), 1);
        return QDir(Folder()).filePath(names.value(0));
    }

    QTemporaryDir dir;
    CKestrixDoc doc;
    CTestProperty header;
};
