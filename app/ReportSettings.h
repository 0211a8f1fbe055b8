#pragma once

#include "exec/ReportStore.h"

// The documents chosen last and the lab's report numbers, kept in the
// user's settings of the program.
class ReportSettings : public ReportStore
{
public:
    ReportJob::Formats LastFormats() const override;
    void SaveFormats(ReportJob::Formats nFormats) override;
    bool Identify(const QString& strPrefix, PdfReportInput& input, QString& strError) override;
    void Withdraw(const QString& strPrefix, const PdfReportInput& input) override;
};
