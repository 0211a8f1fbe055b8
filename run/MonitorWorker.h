#pragma once

#include "run/MonitorSetup.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

class QSerialPort;

// The checks of one monitor, on the monitor's thread: every interval for a
// connection or a program, as lines come for a console.
class MonitorWorker : public QObject
{
    Q_OBJECT

public:
    explicit MonitorWorker(const MonitorSetup& setup);
    ~MonitorWorker() override;

    // On the worker's thread.
    void Start();

signals:
    void Failed(const QString& strText, int nUntold);
    void Recovered();

private:
    void Check();
    // What went wrong, empty when the EUT is well.
    QString TryConnection() const;
    QString RunProgram() const;
    void OnConsoleLines();
    void Tell(const QString& strFailure);

    const MonitorSetup m_setup;
    QTimer* m_pInterval = nullptr; // made on the worker's thread
    std::unique_ptr<QSerialPort> m_pConsole;
    QRegularExpression m_pattern;
    QByteArray m_partialLine;
    bool m_bFailing = false;
    QDeadlineTimer m_nextTold; // failures before it are counted, not told
    int m_nUntold = 0;
};
