#pragma once

#include "data/CExecData.h"
#include "records/StepNotes.h"
#include "report/PdfReportInput.h"
#include "report/ReportWriterBase.h"

#include <array>
#include <utility>
#include <vector>
#include <optional>

class CSettingData;
class CTestProperty;
class PdfPageFlow;
class PrivateFolder;
class QFont;
class QPdfWriter;

// The test report as a PDF/A-1b document on A4 pages: the lab, the customer,
// the EUT, the method, the dates and conditions of the test, its equipment,
// the setting, the criterion, a row for every step, the result, the
// deviations, the amendments and the signatures, to "End of report". The
// rows are laid out and painted page by page, so writing it takes little
// memory beside the steps, however many there are.
class PdfReportWriter : public ReportWriterBase
{
public:
    static constexpr size_t kStepCells = 16; // the step table's columns

    PdfReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& header,
                    const PdfReportInput& input);

    // A test plan's run: after this writer's front and the summary of the
    // plan's ports (its input's planPorts), a section for each port added,
    // in order, laid out by the port's writer; this writer's own setting and
    // steps are not shown. nNumber is the port's number in the plan.
    void AddPort(int nNumber, const QString& strPort, PdfReportWriter& port);

    // Both refuse a header lacking a mandatory field.
    CReportResult SaveInFolder(const QString& strFolder, const QDateTime& time) override;
    CReportResult CreateAt(const QString& strPath) override;

private:
    class Fonts;

    // Makes the work folder in strFolder and writes the document into it;
    // the result unless it was written.
    std::optional<CReportResult> WriteInto(PrivateFolder& work, const QString& strFolder);
    bool WriteFile(const QString& strPath, QString& strError);
    // The whole document, painted when the flow paints; false when cancelled.
    bool Lay(PdfPageFlow& flow, const Fonts& fonts);
    void LayFront(PdfPageFlow& flow, const Fonts& fonts) const;
    // The run: its test, setting, steps, deviations and signatures.
    bool LayRun(PdfPageFlow& flow, const Fonts& fonts);
    void LayTest(PdfPageFlow& flow, const Fonts& fonts) const;
    bool LaySteps(PdfPageFlow& flow, const Fonts& fonts);
    void LayFindings(PdfPageFlow& flow, const Fonts& fonts) const;
    static void LayDeviations(PdfPageFlow& flow, const Fonts& fonts, const QStringList& deviations);
    void LaySignatures(PdfPageFlow& flow, const Fonts& fonts) const;
    bool LayPorts(PdfPageFlow& flow, const Fonts& fonts);
    void LayEquipment(PdfPageFlow& flow, const Fonts& fonts) const;
    void LayPhotos(PdfPageFlow& flow, const Fonts& fonts) const;
    bool IsOverdue(const PdfReportInput::Equipment& item) const;
    void StepCells(int64_t nStep, const StepNotes& none, std::array<QString, kStepCells>& cells) const;
    QStringList Deviations() const;
    QString Field(const char* szKey) const;

    const CSettingData& m_setting;
    const CExecList& m_steps;
    const CTestProperty& m_header;
    const PdfReportInput& m_input;
    struct Port {
        int nNumber;
        QString strName;
        PdfReportWriter* pWriter;
    };
    std::vector<Port> m_ports;
};
