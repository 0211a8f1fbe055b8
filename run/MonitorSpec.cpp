/*
 * Parses and checks a monitor's text for MonitorSpec by the same syntax and limits that
 * MonitorSetup uses. The two share no code, so a change to the syntax or a limit in one does not
 * reach the other. Parse fills the fields of the kind it recognises and leaves the rest at their
 * defaults, and Problem and TimeoutMs work from those fields.
 */
#include "run/MonitorSpec.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <algorithm>

namespace {

constexpr int kMaxTimeoutMs = 5000;

// Sets the message and returns none in one step, so a refusal in Parse is a single return.
std::optional<MonitorSpec> Refused(QString& strError, const QString& strWhy)
{
    strError = strWhy;
    return std::nullopt;
}

} // namespace

std::optional<MonitorSpec> MonitorSpec::Parse(const QString& strText, QString& strError)
{
    MonitorSpec spec;
    // The trimmed text is what is kept, so spaces around the operator's entry do not spoil the
    // kind.
    spec.strText = strText.trimmed();
    const QString strKind = spec.strText.section(u':', 0, 0);
    // Split at the first colon only: "tcp:lab:80" gives kind "tcp" and rest "lab:80". The kind is
    // compared exactly, so "TCP" is refused.
    const QString strRest = spec.strText.section(u':', 1);
    if (strKind == QLatin1String("tcp")) {
        spec.nKind = Kind::Tcp;
        // Without a second colon this is empty, so "tcp:lab" is refused below.
        spec.strHost = strRest.section(u':', 0, -2);
        bool bNumber = false;
        const uint nPort = strRest.section(u':', -1).toUInt(&bNumber);
        if (spec.strHost.isEmpty() || !bNumber || nPort == 0 || nPort > 65535)
            return Refused(strError, QStringLiteral("tcp needs HOST:PORT"));
        spec.nPort = quint16(nPort);
    } else if (strKind == QLatin1String("cmd")) {
        spec.nKind = Kind::Command;
        // Splits at spaces but keeps double-quoted parts whole: check -n "unit 2" gives the
        // program check and two arguments, -n and unit 2.
        QStringList words = QProcess::splitCommand(strRest);
        if (words.isEmpty())
            return Refused(strError, QStringLiteral("cmd needs a program"));
        spec.strProgram = words.takeFirst();
        spec.arguments = words;
    } else if (strKind == QLatin1String("serial")) {
        spec.nKind = Kind::Serial;
        spec.strDevice = strRest.section(u':', 0, 0);
        bool bNumber = false;
        spec.nBaud = strRest.section(u':', 1, 1).toInt(&bNumber);
        spec.strPattern = strRest.section(u':', 2);
        // toInt gives 0 for text that is no number, and a negative rate would convert, so both the
        // flag and the sign are tested.
        if (spec.strDevice.isEmpty() || !bNumber || spec.nBaud <= 0 || spec.strPattern.isEmpty())
            return Refused(strError, QStringLiteral("serial needs DEVICE:BAUD:PATTERN"));
    } else {
        return Refused(strError, QStringLiteral("a monitor is tcp:HOST:PORT, cmd:PROGRAM [ARGS] or "
                                                "serial:DEVICE:BAUD:PATTERN"));
    }
    return spec;
}

QString MonitorSpec::Problem() const
{
    switch (nKind) {
    case Kind::Tcp:
        return {};
    case Kind::Command:
        if (QStandardPaths::findExecutable(strProgram).isEmpty()
            && !(QFileInfo(strProgram).isExecutable() && QFileInfo(strProgram).isFile()))
            return QStringLiteral("%1: no such program").arg(strProgram);
        return {};
    case Kind::Serial: {
        // An invalid pattern is reported before the port is touched, so of two problems the
        // pattern's is told.
        if (const QRegularExpression pattern(strPattern); !pattern.isValid())
            return QStringLiteral("%1: %2").arg(strPattern, pattern.errorString());
        QSerialPort port(strDevice);
        // Read-only is enough to learn whether the device is there and free; nothing is sent to
        // it.
        if (!port.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(strDevice, port.errorString());
        return {};
    }
    }
    return {};
}

int MonitorSpec::TimeoutMs() const
{
    // The smaller of the two wins: 2000 stays 2000, while 8000 is held to 5000.
    return std::min(nIntervalMs, kMaxTimeoutMs);
}
