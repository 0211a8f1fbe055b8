/*
 * Implements ReportStore on the program's settings: the formats chosen last are read and written
 * here, while the report numbers are handed on to ReportNumbers.
 */
#include "app/ReportSettings.h"

#include "app/ProgramSettings.h"
#include "app/ReportNumbers.h"
#include "report/PdfReportInput.h"

namespace {

const QString kFormats = QStringLiteral("Report/formats");

} // namespace

// Anything but a choice the dialog offers leaves both.
ReportJob::Formats ReportSettings::LastFormats() const
{
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    // Settings that cannot be opened, a missing value and text that is no number all read as 0,
    // which falls to both formats below.
    const int nFormats = pProfile ? pProfile->value(kFormats).toInt() : 0;
    return nFormats == ReportJob::FORMAT_PDF || nFormats == ReportJob::FORMAT_WORKBOOK ? ReportJob::Formats(nFormats)
                                                                                      : ReportJob::FORMAT_BOTH;
}

bool ReportSettings::SaveFormats(ReportJob::Formats nFormats, QString& strError)
{
    return ProgramSettings::Write([nFormats](QSettings& settings) { settings.setValue(kFormats, int(nFormats)); },
                                  strError);
}

bool ReportSettings::Identify(const QString& strPrefix, PdfReportInput& input, QString& strError)
{
    return ReportNumbers::Identify(strPrefix, input, strError);
}

bool ReportSettings::Withdraw(const QString& strPrefix, const PdfReportInput& input, QString& strError)
{
    // Only strNumber of the input is used, so it must still be the one that Identify put there.
    return ReportNumbers::Withdraw(strPrefix, input.strNumber, strError);
}
