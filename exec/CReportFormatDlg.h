#pragma once

#include "report/ReportJob.h"

#include <QDialog>

class QRadioButton;

// "Test Report": what the report is made of: the document (PDF), the
// workbook, or both; nFormats, the choice made last, is offered first.
class CReportFormatDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CReportFormatDlg(ReportJob::Formats nFormats, QWidget* pParent = nullptr);

    ReportJob::Formats Formats() const;

private:
    QRadioButton* m_pPdf = nullptr;
    QRadioButton* m_pWorkbook = nullptr;
    QRadioButton* m_pBoth = nullptr;
};
