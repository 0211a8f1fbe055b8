#pragma once

#include "exec/ReportStore.h"
#include "report/PdfReportInput.h"

// Report choices and numbers kept for the process's life only.
struct KeptReports : ReportStore {
    ReportJob::Formats LastFormats() const override { return nFormats; }
    void SaveFormats(ReportJob::Formats nSaved) override { nFormats = nSaved; }
    bool Identify(const QString& strPrefix, PdfReportInput& input, QString&) override
    {
        input.strNumber = strPrefix + QString::number(++nLast);
        input.strProgram = QStringLiteral("KESTRIX test");
        return true;
    }
    void Withdraw(const QString& strPrefix, const PdfReportInput& input) override
    {
        if (input.strNumber == strPrefix + QString::number(nLast))
            --nLast;
    }
    ReportJob::Formats nFormats = ReportJob::FORMAT_BOTH;
    int nLast = 0;
};
