#pragma once

#include "run/MonitorSetup.h"

#include <QObject>
#include <QThread>
#include <memory>

class MonitorWorker;

// One automatic monitor of the EUT, a background job on a thread of its
// own, so a slow check never delays a poll of the instrument or the window.
// It tells when the EUT fails (a connection refused, a program failing or
// hanging, a console line matching) and when it is well again; at most one
// failure a second is told, the rest counted.
class EutMonitor : public QObject
{
    Q_OBJECT

public:
    explicit EutMonitor(MonitorSetup setup, QObject* pParent = nullptr);
    // Stops the checks and waits for the thread; a program still running is killed.
    ~EutMonitor() override;

    const MonitorSetup& Setup() const { return m_setup; }
    void Start();

signals:
    // strText: what was seen; nUntold: failures left untold since the last one told.
    void Failed(const QString& strText, int nUntold);
    void Recovered();

private:
    const MonitorSetup m_setup;
    QThread m_thread;
    MonitorWorker* m_pWorker = nullptr; // lives on m_thread, deleted there
};
