#pragma once

#include "support/ProcessExit.h"

#include <QProcess>
#include <QStringList>
#include <functional>

#include <sys/resource.h>

// kestrix-cli run as a user would; the test target defines KESTRIX_CLI.
// A command that has not ended in time is killed and counts as failed
// (nExit -1), never as a success.
struct CliRun {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

// inChild runs in the child process just before the program starts, e.g. to
// set a limit; strStdout, when given, is the file its standard output goes to.
inline CliRun Cli(const QStringList& args, const std::function<void()>& inChild = {}, const QString& strStdout = {})
{
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    if (!strStdout.isEmpty())
        process.setStandardOutputFile(strStdout);
    process.start(QStringLiteral(KESTRIX_CLI), args);
    const int nExit = ExitStatus(process);
    return {nExit, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The child's address space is limited to nBytes, as under "ulimit -v".
inline std::function<void()> MemoryLimit(rlim_t nBytes)
{
    return [nBytes] {
        const rlimit limit{nBytes, nBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    };
}

// Files written by the child may grow to nBytes only, as under "ulimit -f".
inline std::function<void()> FileSizeLimit(rlim_t nBytes)
{
    return [nBytes] {
        const rlimit limit{nBytes, nBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}
