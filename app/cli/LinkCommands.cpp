#include "app/cli/LinkCommands.h"

#include "link/CDiduzovIntl.h"

namespace {

// Searches as the program does at start-up; prints what was found.
bool FindInstrument(CDiduzovIntl& cntl, QTextStream& out)
{
    if (!cntl.SearchInstrument()) {
        out << "No instrument found.\n";
        return false;
    }
    out << "Port " << cntl.PortNumber() << ": " << cntl.DevicePath() << "\n";
    if (cntl.GetIdentity() == CDiduzovIntl::IDENTITY_CURRENT) {
        out << "Identity: " << CDiduzovIntl::kIdentityCurrent << " (current firmware)\n";
    } else {
        out << "Identity: " << CDiduzovIntl::kIdentityOld << " (older firmware)\n";
        out << "Firmware update is required.\nPlease consult the customer service center.\n";
    }
    int nMachineType = 0;
    if (cntl.GetIdentity() == CDiduzovIntl::IDENTITY_CURRENT)
        cntl.QueryMachineType(&nMachineType);
    QString strModel;
    CDiduzovIntl::GetModelName(nMachineType, strModel);
    out << "Model: " << strModel << "\n";
    return true;
}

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

bool NoArguments(const QStringList& args, QTextStream& err)
{
    if (args.isEmpty())
        return true;
    err << "unexpected argument: " << args.first() << "\n";
    return false;
}

} // namespace

int LinkCommands::Search(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (!NoArguments(args, err))
        return 2;
    CDiduzovIntl cntl;
    return FindInstrument(cntl, out) ? 0 : 1;
}

int LinkCommands::Status(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (!NoArguments(args, err))
        return 2;
    CDiduzovIntl cntl;
    if (!FindInstrument(cntl, out))
        return 1;
    uint8_t byStatus = 0;
    QString strError;
    int nSeconds = 0;
    const bool bStatus = cntl.QueryStatus(&byStatus);
    const bool bError = cntl.QueryErrorText(strError);
    const bool bTime = cntl.QueryTestTime(&nSeconds);
    if (!bStatus || !bError || !bTime) {
        out << "Communication with KESTRIX not available.\n";
        return 1;
    }
    out << "Status: 0x" << QString::number(byStatus, 16).rightJustified(2, '0').toUpper() << " ("
        << StatusBitNames(byStatus) << ")\n";
    out << "Error: " << (strError.isEmpty() ? QStringLiteral("none") : QString(strError).replace('\n', " / "))
        << "\n";
    out << "Test timer: " << nSeconds << " s\n";
    return 0;
}
