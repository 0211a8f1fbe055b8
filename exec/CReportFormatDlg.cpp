/*
 * Offers three radio buttons and turns the chosen one back into a ReportJob::Formats value. The
 * buttons share the dialog as parent, so Qt lets only one be checked at a time. The constructor
 * checks one from the start, which is why Formats can settle the answer with two tests.
 */
#include "exec/CReportFormatDlg.h"

#include "ui/FormPlacer.h"

#include <QPushButton>
#include <QRadioButton>

CReportFormatDlg::CReportFormatDlg(ReportJob::Formats nFormats, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("reportFormatDialog"));
    setWindowTitle(QStringLiteral("Test Report"));
    const FormPlacer form(*this);
    setFixedSize(form.Rect({0, 0, 180, 96}).size());
    form.AddLabel(QStringLiteral("Make the report as:"), {10, 8, 160, 8});
    const auto addChoice = [&](const QString& strText, int nTop, const QString& strName) {
        auto* pChoice = new QRadioButton(strText, this);
        form.Place(pChoice, {20, nTop, 150, 10}, strName);
        return pChoice;
    };
    // The tops are 13 apart and a choice is 10 high, which leaves a gap of 3; a further choice
    // would have to keep clear of the buttons at 72.
    m_pPdf = addChoice(QStringLiteral("Document (PDF)"), 20, QStringLiteral("pdfChoice"));
    m_pWorkbook = addChoice(QStringLiteral("Workbook"), 33, QStringLiteral("workbookChoice"));
    m_pBoth = addChoice(QStringLiteral("Both"), 46, QStringLiteral("bothChoice"));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    form.Place(pOk, {66, 72, 50, 14}, QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    form.Place(pCancel, {120, 72, 50, 14}, QStringLiteral("cancelButton"));
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A value that is neither PDF nor workbook alone checks Both, which mirrors the fallback in
    // Formats.
    QRadioButton* pChosen = nFormats == ReportJob::FORMAT_PDF         ? m_pPdf
                            : nFormats == ReportJob::FORMAT_WORKBOOK ? m_pWorkbook
                                                                     : m_pBoth;
    pChosen->setChecked(true);
    // The arrows move the check only from a checked choice.
    pChosen->setFocus();
}

ReportJob::Formats CReportFormatDlg::Formats() const
{
    if (m_pPdf->isChecked())
        return ReportJob::FORMAT_PDF;
    return m_pWorkbook->isChecked() ? ReportJob::FORMAT_WORKBOOK : ReportJob::FORMAT_BOTH;
}
