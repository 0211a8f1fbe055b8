/*
 * Reads the operator's one-line text into a monitor setup and checks whether it can start on this
 * machine. Parse judges the form alone and touches no device or program; Problem then looks for
 * the program, compiles the pattern or opens the port. A text may therefore parse and still have a
 * problem.
 */
#include "run/MonitorSetup.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The longest a check may take, however long the interval is.
constexpr int kMaxTimeoutMs = 5000;

std::optional<MonitorSetup> Refused(QString& strError, const QString& strWhy)
{
    strError = strWhy;
    return std::nullopt;
}

} // namespace

// strError is written only on refusal, so judge success by the returned value, not by an empty
// strError.
std::optional<MonitorSetup> MonitorSetup::Parse(const QString& strText, QString& strError)
{
    MonitorSetup setup;
    setup.strText = strText.trimmed();
    const QString strKind = setup.strText.section(u':', 0, 0);
    const QString strRest = setup.strText.section(u':', 1);
    if (strKind == QLatin1String("tcp")) {
        setup.nKind = Kind::Tcp;
        // The port is what follows the last colon, so a host may hold colons itself: "::1:80"
        // gives host "::1" and port 80.
        setup.strHost = strRest.section(u':', 0, -2);
        bool bNumber = false;
        const uint nPort = strRest.section(u':', -1).toUInt(&bNumber);
        // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
        if (setup.strHost.isEmpty() || !bNumber || nPort == 0 || nPort > 65535)
            return Refused(strError, QStringLiteral("tcp needs HOST:PORT"));
        setup.nPort = quint16(nPort);
    } else if (strKind == QLatin1String("cmd")) {
        setup.nKind = Kind::Command;
        QStringList words = QProcess::splitCommand(strRest);
        if (words.isEmpty())
            return Refused(strError, QStringLiteral("cmd needs a program"));
        setup.strProgram = words.takeFirst();
        setup.arguments = words;
    } else if (strKind == QLatin1String("serial")) {
        setup.nKind = Kind::Serial;
        setup.strDevice = strRest.section(u':', 0, 0);
        bool bNumber = false;
        setup.nBaud = strRest.section(u':', 1, 1).toInt(&bNumber);
        // Everything after the second colon, so a pattern may contain colons: "ttyS0:9600:ERR:5"
        // gives "ERR:5". Whether it is a valid expression is left to Problem.
        setup.strPattern = strRest.section(u':', 2);
        if (setup.strDevice.isEmpty() || !bNumber || setup.nBaud <= 0 || setup.strPattern.isEmpty())
            return Refused(strError, QStringLiteral("serial needs DEVICE:BAUD:PATTERN"));
    } else {
        return Refused(strError, QStringLiteral("a monitor is tcp:HOST:PORT, cmd:PROGRAM [ARGS] or "
                                                "serial:DEVICE:BAUD:PATTERN"));
    }
    return setup;
}

QString MonitorSetup::Problem() const
{
    switch (nKind) {
    case Kind::Tcp:
        // No connection is tried here; an unreachable host shows up once the monitor runs.
        return {};
    case Kind::Command:
        // A bare name is searched for in PATH; the second test accepts a path relative to the
        // working directory. isFile is needed because directories can be executable too.
        if (QStandardPaths::findExecutable(strProgram).isEmpty()
            && !(QFileInfo(strProgram).isExecutable() && QFileInfo(strProgram).isFile()))
            return QStringLiteral("%1: no such program").arg(strProgram);
        return {};
    case Kind::Serial: {
        if (const QRegularExpression pattern(strPattern); !pattern.isValid())
            return QStringLiteral("%1: %2").arg(strPattern, pattern.errorString());
        // Really opens the port, which finds a missing or busy device; the local object closes it
        // again on return.
        QSerialPort port(strDevice);
        if (!port.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(strDevice, port.errorString());
        return {};
    }
    }
    return {};
}

int MonitorSetup::TimeoutMs() const
{
    // An interval of 1000 gives 1000 and one of 20000 gives 5000, so a check does not outlast its
    // interval.
    return std::min(nIntervalMs, kMaxTimeoutMs);
}
