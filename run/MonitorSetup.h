#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// One automatic monitor of the EUT, as the operator writes it:
//   tcp:HOST:PORT                  a connection tried every interval
//   cmd:PROGRAM [ARGS]             a program run every interval (no shell)
//   serial:DEVICE:BAUD:PATTERN     the EUT's console, lines matched against PATTERN
// The program, host and device are the operator's; nothing the instrument
// or the EUT says ever goes into them.
struct MonitorSetup {
    enum class Kind { Tcp, Command, Serial };

    static constexpr int kDefaultIntervalMs = 1000;

    Kind nKind = Kind::Tcp;
    QString strText; // as written
    QString strHost;
    quint16 nPort = 0;
    QString strProgram;
    QStringList arguments;
    QString strDevice;
    qint32 nBaud = 0;
    QString strPattern;
    int nIntervalMs = kDefaultIntervalMs;
    bool bPauseOnFail = false; // pause the run when this monitor sees the EUT fail

    // The setup, or none with strError telling what is wrong with its text.
    static std::optional<MonitorSetup> Parse(const QString& strText, QString& strError);
    // Why it cannot start here and now (no such program, no such device, a
    // device in use, a bad pattern); empty when it can.
    QString Problem() const;
    // How long one check may take before it counts as failed.
    int TimeoutMs() const;
};
