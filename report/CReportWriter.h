#pragma once

#include "data/CExecData.h"
#include "records/StepNotes.h"
#include "report/ReportWriterBase.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class CMsExcelControl;
class CSettingData;
class CTestProperty;
struct RunAudit;

// The test report workbook of a setting and its steps: the sheets
// "Condition" (header record and setting), "Content" (burst parameters, one
// row per step, the overall result) and a third, blank-named one. The
// workbook is streamed row by row, so writing it takes next to no memory
// beside the steps, however many there are.
class CReportWriter : public ReportWriterBase
{
public:
    CReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& property);

    // A test plan's run: the workbook holds the sheets of each port added, in
    // order, their names followed by the port's name, in place of this
    // writer's own (which only says where and how the workbook is saved).
    void AddPort(const QString& strPort, CReportWriter& port);
    CReportResult SaveInFolder(const QString& strFolder, const QDateTime& time) override;
    CReportResult CreateAt(const QString& strPath) override;
    // The record of the run on "Condition": its name and seal (strSeal, or
    // why there is none), who performed and approved it, the equipment and
    // the amendments.
    void SetAudit(const RunAudit* pAudit, const QString& strRun, const QString& strSeal);
    // Blank header fields marked N/A: "N/A: " and why, in their cells.
    void SetNotApplicable(const QHash<QString, QString>& notApplicable);

private:
    bool Write(CMsExcelControl& excel);
    bool WriteSheets(CMsExcelControl& excel, const QString& strSuffix);
    void WriteCondition(CMsExcelControl& excel) const;
    void WriteAudit(CMsExcelControl& excel) const;
    bool WriteContent(CMsExcelControl& excel);
    bool WriteSteps(CMsExcelControl& excel);
    void WriteNotes(CMsExcelControl& excel, uint32_t nRow, RunNotes::const_iterator notes) const;
    CReportResult NotWritten(const CMsExcelControl& excel, const QString& strFolder) const;

    const CSettingData& m_setting;
    const CExecList& m_steps;
    const CTestProperty& m_property;
    const RunAudit* m_pAudit = nullptr;
    QHash<QString, QString> m_notApplicable; // by header field key
    QString m_strRun;
    QString m_strSeal;
    QString m_strNote;
    std::vector<std::pair<QString, CReportWriter*>> m_ports; // sheet name suffix, writer
};
