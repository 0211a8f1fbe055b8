#include "run/MonitorWorker.h"

#include "run/TcpProbe.h"

#include <QProcess>
#include <QSerialPort>

namespace {

constexpr int kToldEveryMs = 1000;
constexpr qsizetype kMaxLine = 4096;

} // namespace

MonitorWorker::MonitorWorker(const MonitorSetup& setup)
    : m_setup(setup)
    , m_pattern(setup.strPattern)
{
}

MonitorWorker::~MonitorWorker() = default;

void MonitorWorker::Start()
{
    m_pInterval = new QTimer(this);
    m_pInterval->setSingleShot(true);
    connect(m_pInterval, &QTimer::timeout, this, &MonitorWorker::Check);
    if (m_setup.nKind != MonitorSetup::Kind::Serial) {
        Check();
        return;
    }
    m_pConsole = std::make_unique<QSerialPort>(m_setup.strDevice);
    m_pConsole->setBaudRate(m_setup.nBaud);
    if (!m_pConsole->open(QIODevice::ReadOnly)) {
        Tell(QStringLiteral("%1: %2").arg(m_setup.strDevice, m_pConsole->errorString()));
        return;
    }
    connect(m_pConsole.get(), &QSerialPort::readyRead, this, &MonitorWorker::OnConsoleLines);
}

// A check, then the next after the interval: checks never pile up.
void MonitorWorker::Check()
{
    const QString strFailure = m_setup.nKind == MonitorSetup::Kind::Tcp ? TryConnection() : RunProgram();
    if (!strFailure.isEmpty()) {
        Tell(strFailure);
    } else if (m_bFailing) {
        m_bFailing = false;
        emit Recovered();
    }
    m_pInterval->start(m_setup.nIntervalMs);
}

QString MonitorWorker::TryConnection() const
{
    return TcpProbe::Try(m_setup.strHost, m_setup.nPort, m_setup.TimeoutMs()); // the monitor, named beside it, says where
}

// The program's first line tells what failed; a program that hangs is cut
// at the time-out and reaped.
QString MonitorWorker::RunProgram() const
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(m_setup.strProgram, m_setup.arguments);
    if (!program.waitForStarted(m_setup.TimeoutMs()))
        return QStringLiteral("%1: %2").arg(m_setup.strProgram, program.errorString());
    if (!program.waitForFinished(m_setup.TimeoutMs())) {
        program.kill();
        program.waitForFinished(-1);
        return QStringLiteral("%1: no answer within %2 s").arg(m_setup.strProgram).arg(m_setup.TimeoutMs() / 1000.0);
    }
    if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
        return {};
    const QString strFirst = QString::fromLocal8Bit(program.readAll().left(kMaxLine)).section(u'\n', 0, 0).trimmed();
    return strFirst.isEmpty() ? QStringLiteral("%1: failed (%2)").arg(m_setup.strProgram).arg(program.exitCode()) : strFirst;
}

void MonitorWorker::OnConsoleLines()
{
    m_partialLine += m_pConsole->readAll();
    qsizetype nEnd = 0;
    while ((nEnd = m_partialLine.indexOf('\n')) >= 0) {
        const QString strLine = QString::fromLocal8Bit(m_partialLine.left(nEnd)).trimmed();
        m_partialLine.remove(0, nEnd + 1);
        if (m_pattern.match(strLine).hasMatch())
            Tell(strLine);
    }
    if (m_partialLine.size() > kMaxLine)
        m_partialLine.clear(); // a line without end is not a line
}

// A connection or a program tells each failure that follows a recovery: one
// observation until it recovers. Console lines come as fast as the EUT
// writes them: at most one a second is told, the others counted with the next.
void MonitorWorker::Tell(const QString& strFailure)
{
    if (m_setup.nKind != MonitorSetup::Kind::Serial) {
        if (!std::exchange(m_bFailing, true))
            emit Failed(strFailure, 0);
        return;
    }
    m_bFailing = true;
    if (!m_nextTold.hasExpired()) {
        ++m_nUntold;
        return;
    }
    emit Failed(strFailure, std::exchange(m_nUntold, 0));
    m_nextTold.setRemainingTime(kToldEveryMs);
}
