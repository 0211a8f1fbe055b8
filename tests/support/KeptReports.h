/*
 * Numbers reports from one in-memory counter and holds the last saved formats, so nothing reaches
 * the disk.
 */
#pragma once

#include "exec/ReportStore.h"
#include "report/PdfReportInput.h"

// Report choices and numbers kept for the process's life only.
struct KeptReports : ReportStore {
    ReportJob::Formats LastFormats() const override { return nFormats; }
    bool SaveFormats(ReportJob::Formats nSaved, QString&) override
    {
        nFormats = nSaved;
        return true;
    }
    bool Identify(const QString& strPrefix, PdfReportInput& input, QString&) override
    {
        // One counter serves all prefixes: "A" and then "B" give A1 and B2.
        input.strNumber = strPrefix + QString::number(++nLast);
        input.strProgram = QStringLiteral("KESTRIX test");
        return true;
    }
    bool Withdraw(const QString& strPrefix, const PdfReportInput& input, QString&) override
    {
        // Only the newest number is taken back: withdrawing A1 after A2 leaves the counter at 2.
        if (input.strNumber == strPrefix + QString::number(nLast))
            --nLast;
        return true;
    }
    ReportJob::Formats nFormats = ReportJob::FORMAT_BOTH;
    int nLast = 0;
};
