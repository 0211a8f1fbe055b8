/*
 * Starts the simulator, takes the first line it prints as the device path, and feeds it control
 * lines on standard input.
 */
#pragma once

#include <QProcess>
#include <QStringList>

// kestrix-sim as a separate program, for end-to-end tests.
class SimProcess
{
public:
    explicit SimProcess(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(KESTRIX_SIM_PATH), arguments);
        // The path stays empty if the start or the first output takes over 5 s.
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // Killed only if still running 3 s after the request to end.
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QString devicePath() const { return m_devicePath; }
    void control(const QByteArray& line)
    {
        m_process.write(line + '\n');
        // Sends the line without needing an event loop.
        m_process.waitForBytesWritten(1000);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_devicePath;
};
