#pragma once

#include "report/ReportJob.h"

#include <QString>

struct PdfReportInput;

// What the execution dialog's reports keep in the program's settings: the
// documents chosen last, and the lab's sequence of report numbers.
class ReportStore
{
public:
    virtual ~ReportStore() = default;
    virtual ReportJob::Formats LastFormats() const = 0;
    // False, with the reason, when the choice could not be kept.
    virtual bool SaveFormats(ReportJob::Formats nFormats, QString& strError) = 0;
    // Gives the document the next number (after strPrefix) and the
    // program's name and version; false, with the reason, when no number
    // can be kept.
    virtual bool Identify(const QString& strPrefix, PdfReportInput& input, QString& strError) = 0;
    // The document's number was not issued after all; false, with the
    // reason, when it could not be given back.
    virtual bool Withdraw(const QString& strPrefix, const PdfReportInput& input, QString& strError) = 0;
};
