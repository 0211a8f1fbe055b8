#pragma once

#include "run/MonitorSetup.h"

#include <QObject>
#include <memory>

class MonitorWorker;

// One automatic monitor of the EUT. Its checks run asynchronously on the
// owner's thread, so a slow check never delays a poll of the instrument or
// the window, and a run may have many monitors without a thread each. It
// tells when the EUT fails (a connection refused, a program failing or
// hanging, a console line matching) and when it is well again; at most one
// console line a second is told, the rest counted.
class EutMonitor : public QObject
{
    Q_OBJECT

public:
    explicit EutMonitor(MonitorSetup setup, QObject* pParent = nullptr);
    // Aborts a check under way: a program still running is killed, never waited for.
    ~EutMonitor() override;

    const MonitorSetup& Setup() const { return m_setup; }
    void Start();

signals:
    // strText: what was seen; nUntold: failures left untold since the last one told.
    void Failed(const QString& strText, int nUntold);
    void Recovered();

private:
    const MonitorSetup m_setup;
    std::unique_ptr<MonitorWorker> m_pWorker;
};
