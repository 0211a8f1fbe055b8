#pragma once

#include "run/MonitorSetup.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

class QProcess;
class QSerialPort;

// The checks of one monitor, every interval for a connection or a program,
// as lines come for a console. No check ever blocks the owner's thread: a
// program runs asynchronously, a connection is tried on a short-lived thread
// of its own. A check under way when the worker goes is aborted (its program
// killed, its connection's outcome no longer listened for), never waited for.
class MonitorWorker : public QObject
{
    Q_OBJECT

public:
    explicit MonitorWorker(const MonitorSetup& setup, QObject* pParent = nullptr);
    ~MonitorWorker() override;

    void Start();

signals:
    void Failed(const QString& strText, int nUntold);
    void Recovered();

private:
    void Check();
    void StartConnection();
    void StartProgram();
    void OnProgramFinished();
    // The check under way has ended: strFailure says what went wrong, empty when the EUT is well.
    void EndCheck(const QString& strFailure);
    void DropCheck();
    void OnTimeout();
    void OnConsoleLines();
    void Tell(const QString& strFailure);

    const MonitorSetup m_setup;
    QTimer m_interval;
    QTimer m_timeout; // of the check under way
    class ProbeReply;
    std::shared_ptr<ProbeReply> m_pProbe; // the connection's check under way
    std::unique_ptr<QProcess> m_pProgram;
    std::unique_ptr<QSerialPort> m_pConsole;
    QRegularExpression m_pattern;
    QByteArray m_partialLine;
    bool m_bFailing = false;
    QDeadlineTimer m_nextTold; // console lines before it are counted, not told
    int m_nUntold = 0;
};
