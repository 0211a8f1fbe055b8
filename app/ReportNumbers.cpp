#include "app/ReportNumbers.h"

#include "app/AppInfo.h"
#include "app/ProgramSettings.h"
#include "report/PdfReportInput.h"

namespace {

const QString kLast = QStringLiteral("Report Numbers/last");
const QString kRunGroup = QStringLiteral("Report Numbers/runs/");
const QString kDefaultPrefix = QStringLiteral("R-");

} // namespace

ReportNumbers::Issued ReportNumbers::Issue(const QString& strPrefix, const QString& strRun)
{
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    const qint64 nLast = pProfile ? pProfile->value(kLast, 0).toLongLong() : 0;
    const QString strNumber = (strPrefix.isEmpty() ? kDefaultPrefix : strPrefix)
                              + QString("%1").arg(nLast + 1, 4, 10, QChar('0'));
    Issued issued{strNumber, {}};
    if (!pProfile)
        return issued;
    pProfile->setValue(kLast, nLast + 1);
    if (!strRun.isEmpty()) {
        // Run names are file names: a character QSettings reads as a group separator would split them.
        const QString strKey = kRunGroup + QString::fromLatin1(strRun.toUtf8().toHex());
        issued.strSupersedes = pProfile->value(strKey).toString();
        pProfile->setValue(strKey, strNumber);
    }
    return issued;
}

void ReportNumbers::Identify(const QString& strPrefix, const QString& strRun, PdfReportInput& input)
{
    const Issued issued = Issue(strPrefix, strRun);
    input.strNumber = issued.strNumber;
    input.strSupersedes = issued.strSupersedes;
    input.strProgram = QStringLiteral("KESTRIX %1").arg(QLatin1String(AppInfo::kVersion));
}
