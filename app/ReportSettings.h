#pragma once

#include "exec/ReportStore.h"

// The documents chosen last and the lab's report numbers, kept in the
// user's settings of the program.
class ReportSettings : public ReportStore
{
public:
    ReportJob::Formats LastFormats() const override;
    bool SaveFormats(ReportJob::Formats nFormats, QString& strError) override;
    bool Identify(const QString& strPrefix, PdfReportInput& input, QString& strError) override;
    bool Withdraw(const QString& strPrefix, const PdfReportInput& input, QString& strError) override;
};
