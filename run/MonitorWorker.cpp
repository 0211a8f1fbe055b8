#include "run/MonitorWorker.h"

#include "run/TcpProbe.h"

#include <QProcess>
#include <QSerialPort>
#include <thread>

namespace {

constexpr int kToldEveryMs = 1000;
constexpr qsizetype kMaxLine = 4096;

} // namespace

// Where a connection's probe, made on a thread of its own, hands its outcome
// back: on the worker's thread, and only while the check still wants it.
class MonitorWorker::ProbeReply : public QObject
{
public:
    std::function<void(const QString&)> reply;
};

MonitorWorker::MonitorWorker(const MonitorSetup& setup, QObject* pParent)
    : QObject(pParent)
    , m_setup(setup)
    , m_pattern(setup.strPattern)
{
    m_interval.setSingleShot(true);
    m_timeout.setSingleShot(true);
    connect(&m_interval, &QTimer::timeout, this, &MonitorWorker::Check);
    connect(&m_timeout, &QTimer::timeout, this, &MonitorWorker::OnTimeout);
}

MonitorWorker::~MonitorWorker()
{
    DropCheck();
}

// A check's connection is dropped and its program killed, not waited for;
// each is deleted from the event loop, so a signal of it that is being
// handled ends first.
void MonitorWorker::DropCheck()
{
    m_timeout.stop();
    if (m_pProbe) {
        m_pProbe->reply = nullptr;
        m_pProbe.reset();
    }
    if (m_pProgram) {
        m_pProgram->disconnect();
        m_pProgram->kill();
        m_pProgram.release()->deleteLater();
    }
}

void MonitorWorker::Start()
{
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

// One check at a time; the next comes an interval after it ended, so checks never pile up.
void MonitorWorker::Check()
{
    if (m_setup.nKind == MonitorSetup::Kind::Tcp)
        StartConnection();
    else
        StartProgram();
}

// Looking the host up and connecting block, within the probe's own time-out,
// on a thread of their own that nobody waits for: a check dropped meanwhile
// only stops listening for the outcome.
void MonitorWorker::StartConnection()
{
    m_pProbe = std::shared_ptr<ProbeReply>(new ProbeReply, [](ProbeReply* pReply) { pReply->deleteLater(); });
    m_pProbe->reply = [this](const QString& strFailure) { EndCheck(strFailure); }; // the monitor, named beside it, says where
    std::thread([pProbe = m_pProbe, strHost = m_setup.strHost, nPort = m_setup.nPort, nTimeoutMs = m_setup.TimeoutMs()] {
        const QString strFailure = TcpProbe::Try(strHost, nPort, nTimeoutMs);
        QMetaObject::invokeMethod(
            pProbe.get(),
            [pProbe, strFailure] {
                if (pProbe->reply)
                    pProbe->reply(strFailure);
            },
            Qt::QueuedConnection);
    }).detach();
}

// The program's first line tells what failed.
void MonitorWorker::StartProgram()
{
    m_timeout.start(m_setup.TimeoutMs());
    m_pProgram = std::make_unique<QProcess>();
    m_pProgram->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_pProgram.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError nError) {
        if (nError == QProcess::FailedToStart)
            EndCheck(QStringLiteral("%1: %2").arg(m_setup.strProgram, m_pProgram->errorString()));
    });
    connect(m_pProgram.get(), &QProcess::finished, this, &MonitorWorker::OnProgramFinished);
    m_pProgram->start(m_setup.strProgram, m_setup.arguments);
}

void MonitorWorker::OnProgramFinished()
{
    if (m_pProgram->exitStatus() == QProcess::NormalExit && m_pProgram->exitCode() == 0)
        return EndCheck({});
    const QString strFirst =
        QString::fromLocal8Bit(m_pProgram->readAll().left(kMaxLine)).section(u'\n', 0, 0).trimmed();
    EndCheck(strFirst.isEmpty() ? QStringLiteral("%1: failed (%2)").arg(m_setup.strProgram).arg(m_pProgram->exitCode())
                                : strFirst);
}

// A program that hangs is cut at the time-out.
void MonitorWorker::OnTimeout()
{
    EndCheck(QStringLiteral("%1: no answer within %2 s").arg(m_setup.strProgram).arg(m_setup.TimeoutMs() / 1000.0));
}

void MonitorWorker::EndCheck(const QString& strFailure)
{
    DropCheck();
    if (!strFailure.isEmpty()) {
        Tell(strFailure);
    } else if (m_bFailing) {
        m_bFailing = false;
        emit Recovered();
    }
    m_interval.start(m_setup.nIntervalMs);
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
