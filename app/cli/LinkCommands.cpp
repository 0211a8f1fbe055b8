/*
 * Finds the instrument and prints what it is and, for Status, how it stands. Both commands make
 * their own CDiduzovIntl and must pass it through FindInstrument first, since the queries of
 * Status use that same object. Older firmware is reported but still counts as found, so Status
 * goes on to query it.
 */
#include "app/cli/LinkCommands.h"

#include "app/cli/ExitCode.h"
#include "link/CDiduzovIntl.h"

namespace {

// Searches as the program does at start-up; prints what was found.
bool FindInstrument(CDiduzovIntl& cntl, QTextStream& out)
{
    const CDiduzovIntl::Found found = cntl.FindInstrument();
    if (!found.bFound) {
        out << found.NotFoundText() << '\n';
        return false;
    }
    out << "Port " << found.nPort << ": " << found.strDevice << "\n";
    if (found.nIdentity == CDiduzovIntl::IDENTITY_CURRENT) {
        out << "Identity: " << CDiduzovIntl::kIdentityCurrent << " (current firmware)\n";
    } else {
        out << "Identity: " << CDiduzovIntl::kIdentityOld << " (older firmware)\n";
        out << "Firmware update is required.\nPlease consult the customer service center.\n";
    }
    QString strModel;
    // An instrument found without a machine type is looked up as type 0.
    CDiduzovIntl::GetModelName(found.nMachineType.value_or(0), strModel);
    out << "Model: " << strModel << "\n";
    return true;
}

// The names come in the order of the table: a byte with the running and line on bits gives
// "running, line on", and 0 gives the idle text.
QString StatusBitNames(uint8_t byStatus)
{
    static const struct {
        uint8_t mask;
        const char* name;
    } bits[] = {
        {CDiduzovIntl::STATUS_RUNNING, "running"}, {CDiduzovIntl::STATUS_ENDED, "step ended"},
        {CDiduzovIntl::STATUS_LINE_ON, "line on"}, {CDiduzovIntl::STATUS_ERROR, "error"},
        {CDiduzovIntl::STATUS_PAUSED, "paused"},
    };
    QStringList names;
    for (const auto& bit : bits) {
        if (byStatus & bit.mask)
            names.append(QLatin1String(bit.name));
    }
    return names.isEmpty() ? QStringLiteral("idle, line off") : names.join(", ");
}

} // namespace

int LinkCommands::Search(const QCommandLineParser&, QTextStream& out, QTextStream&)
{
    CDiduzovIntl cntl;
    return FindInstrument(cntl, out) ? EXIT_OK : EXIT_NO_INSTRUMENT;
}

int LinkCommands::Status(const QCommandLineParser&, QTextStream& out, QTextStream&)
{
    CDiduzovIntl cntl;
    if (!FindInstrument(cntl, out))
        return EXIT_NO_INSTRUMENT;
    uint8_t byStatus = 0;
    QString strError;
    int nSeconds = 0;
    // All three are asked before anything of the status is printed, so a link lost halfway gives
    // one message and no partial status.
    const bool bStatus = cntl.QueryStatus(&byStatus);
    const bool bError = cntl.QueryErrorText(strError);
    const bool bTime = cntl.QueryTestTime(&nSeconds);
    if (!bStatus || !bError || !bTime) {
        out << "Communication with KESTRIX not available.\n";
        return EXIT_LINK_LOST;
    }
    // A status of 10 becomes "a", then "0a", then "0A"; the 0x stands outside and keeps its lower
    // case.
    out << "Status: 0x" << QString::number(byStatus, 16).rightJustified(2, '0').toUpper() << " ("
        << StatusBitNames(byStatus) << ")\n";
    // An error text of several lines is put on one; replace changes its string, so it gets a copy.
    out << "Error: " << (strError.isEmpty() ? QStringLiteral("none") : QString(strError).replace('\n', " / "))
        << "\n";
    out << "Test timer: " << nSeconds << " s\n";
    return EXIT_OK;
}
