#pragma once

#include <QProcess>
#include <QStringList>

// kestrix-cli run as a user would; the test target defines KESTRIX_CLI.
struct CliRun {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

inline CliRun Cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(KESTRIX_CLI), args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
