#pragma once

#include <QObject>
#include <QTimer>

class RunClock;

// A single-shot timer on a RunClock: on the system clock a precise QTimer
// that is armed again for what is left when it fires early.
class RunTimer : public QObject
{
    Q_OBJECT

public:
    explicit RunTimer(RunClock& clock, QObject* pParent = nullptr);
    ~RunTimer() override;

    void start(int nMs);
    void stop();
    bool isActive() const { return m_bActive; }
    // The steady time it fires at, while active.
    qint64 DueMs() const { return m_nDueMs; }

    // The clock's call when the time has come.
    void Fire();

signals:
    void timeout();

private:
    friend class SystemRunClock;

    RunClock& m_clock;
    QTimer m_timer; // used by the system clock only
    qint64 m_nDueMs = 0;
    bool m_bActive = false;
};
