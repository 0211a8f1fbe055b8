#pragma once

#include "run/MonitorSetup.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

class QProcess;
class QSerialPort;
class QTcpSocket;

// The checks of one monitor, every interval for a connection or a program,
// as lines come for a console. Each check runs asynchronously on the
// owner's thread, so no thread is needed and no check ever blocks: a check
// under way when the worker goes is aborted (its program killed, its
// connection dropped), never waited for.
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
    std::unique_ptr<QTcpSocket> m_pSocket;
    std::unique_ptr<QProcess> m_pProgram;
    std::unique_ptr<QSerialPort> m_pConsole;
    QRegularExpression m_pattern;
    QByteArray m_partialLine;
    bool m_bFailing = false;
    QDeadlineTimer m_nextTold; // console lines before it are counted, not told
    int m_nUntold = 0;
};
