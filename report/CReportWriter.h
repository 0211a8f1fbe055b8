#pragma once

#include "data/CExecData.h"
#include "records/StepNotes.h"
#include "report/CReportResult.h"

#include <QDateTime>
#include <QString>
#include <functional>

class CMsExcelControl;
class CSettingData;
class CTestProperty;
struct RunAudit;

// The test report workbook of a setting and its steps: the sheets
// "Condition" (header record and setting), "Content" (burst parameters, one
// row per step, the overall result) and a third, blank-named one. The
// workbook is streamed row by row, so writing it takes next to no memory
// beside the steps, however many there are.
class CReportWriter
{
public:
    using Opener = std::function<bool(const QString& strPath)>;
    // Told every so many steps how many of the rows of steps are written, on
    // the thread that writes the report; packing the finished rows into the
    // file follows the last of them.
    using Progress = std::function<void(int64_t nWritten, int64_t nRows)>;
    // Asked as often as progress is told; true ends the writing and nothing is saved.
    using Cancelled = std::function<bool()>;

    CReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& property);

    // The report of a run: each step's exposure, instrument errors and
    // observation go into columns beside its row, the required criterion
    // and the decision rule onto "Condition".
    void SetNotes(const RunNotes* pNotes, PerformanceCriteria::Criterion nCriterion = PerformanceCriteria::Criterion::None);
    // The record of the run on "Condition": its name and seal (strSeal, or
    // why there is none), who performed and approved it, the equipment and
    // the amendments.
    void SetAudit(const RunAudit* pAudit, const QString& strRun, const QString& strSeal);
    void SetProgress(Progress progress);
    void SetCancelled(Cancelled cancelled);

    // Saves into strFolder under a new name made from time, then opens it;
    // a name that is taken, by a symbolic link too, is passed over.
    CReportResult CreateInFolder(const QString& strFolder, const QDateTime& time, const Opener& open);
    // The same, opening nothing.
    CReportResult SaveInFolder(const QString& strFolder, const QDateTime& time);
    // Saves exactly at strPath, never replacing anything there (a symbolic
    // link included) and creating nothing before the path is checked; opens nothing.
    CReportResult CreateAt(const QString& strPath);

private:
    bool Write(CMsExcelControl& excel);
    void WriteCondition(CMsExcelControl& excel) const;
    void WriteAudit(CMsExcelControl& excel) const;
    bool WriteContent(CMsExcelControl& excel);
    bool WriteSteps(CMsExcelControl& excel);
    void WriteNotes(CMsExcelControl& excel, uint32_t nRow, RunNotes::const_iterator notes) const;
    CReportResult NotWritten(const CMsExcelControl& excel, const QString& strFolder) const;
    int OverallJudgement() const;

    const CSettingData& m_setting;
    const CExecList& m_steps;
    const CTestProperty& m_property;
    const RunNotes* m_pNotes = nullptr;
    PerformanceCriteria::Criterion m_nCriterion = PerformanceCriteria::Criterion::None;
    const RunAudit* m_pAudit = nullptr;
    QString m_strRun;
    QString m_strSeal;
    Progress m_progress;
    Cancelled m_cancelled;
    bool m_bCancelled = false;
    QString m_strNote;
};
