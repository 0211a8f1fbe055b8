/*
 * Decides whether a plan's own cmd: and serial: monitors may run without asking. CodeMonitors
 * picks them out, and IsTrusted looks up the hash of the plan in a register file that Trust adds
 * to. Both go through HashOf, so what is stored and what is looked up have the same form.
 */
#include "records/TrustedPlans.h"

#include "lab/TestPlan.h"
#include "records/RegisterFile.h"

namespace {

const QString kTrustedFormat = QStringLiteral("kestrix-trusted-plans");

QString FilePath()
{
    return RegisterFile::Folder() + QStringLiteral("/trusted-plans.json");
}

QString HashProblem(const QJsonValue& item)
{
    return item.isString() ? QString() : QStringLiteral("is not the SHA-256 of a plan");
}

QString HashOf(const TestPlan& plan)
{
    return QString::fromLatin1(plan.Sha256().toHex());
}

} // namespace

QStringList TrustedPlans::CodeMonitors(const TestPlan& plan)
{
    QStringList monitors;
    for (const PlanPort& port : plan.m_ports) {
        for (const QString& strMonitor : port.m_monitors) {
            if (strMonitor.startsWith(QLatin1String("cmd:")) || strMonitor.startsWith(QLatin1String("serial:")))
                monitors << QStringLiteral("%1: %2").arg(port.m_strName, strMonitor);
        }
    }
    return monitors;
}

QString TrustedPlans::Question(const TestPlan& plan)
{
    return QStringLiteral("This plan runs programs and opens devices of its own to watch the EUT:\n%1\n"
                          "Run them? Allow them only for a plan from a source you trust.")
        .arg(CodeMonitors(plan).join(u'\n'));
}

bool TrustedPlans::IsTrusted(const TestPlan& plan)
{
    // A plan without such monitors never needs the register, so an unreadable one does not hold it
    // up.
    if (CodeMonitors(plan).isEmpty())
        return true;
    QString strError;
    const std::optional<QJsonArray> trusted = RegisterFile::Load(FilePath(), kTrustedFormat, HashProblem, strError);
    // A register that cannot be loaded counts as no permission.
    return trusted && trusted->contains(HashOf(plan));
}

QString TrustedPlans::Trust(const TestPlan& plan)
{
    QString strError;
    std::optional<QJsonArray> trusted = RegisterFile::Load(FilePath(), kTrustedFormat, HashProblem, strError);
    if (trusted && !trusted->contains(HashOf(plan)))
        trusted->append(HashOf(plan));
    // Nothing is saved after a failed load, which would replace the remembered plans with a list
    // of one. strError then holds the reason of whichever step failed.
    if (trusted && RegisterFile::Save(FilePath(), kTrustedFormat, *trusted, strError))
        return {};
    return QStringLiteral("That the plan's own monitors may run could not be kept: %1").arg(strError);
}
