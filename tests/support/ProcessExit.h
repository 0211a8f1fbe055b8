#pragma once

#include <QProcess>

// Waits for process to end; its exit status, or -1 when it crashed or had
// not ended after nTimeoutMs (it is killed then): a hang never passes.
inline int ExitStatus(QProcess& process, int nTimeoutMs = 30000)
{
    if (!process.waitForFinished(nTimeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
