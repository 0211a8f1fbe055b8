#pragma once

#include "data/CKestrixDoc.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <functional>

// kestrix-cli run as a program of its own (the target defines KESTRIX_CLI):
// a run with its journal under strDataHome, on the instrument at strPort,
// answered yes and without a report, to be stopped or killed from outside.
// inChild runs in the child just before the program starts.
class JournalDriver
{
public:
    JournalDriver(const QString& strFile, const QString& strDataHome, const QString& strPort,
                  const std::function<void()>& inChild = {})
    {
        m_process.setProcessEnvironment(Environment(strDataHome, strPort));
        if (inChild)
            m_process.setChildProcessModifier(inChild);
        m_process.start(QStringLiteral(KESTRIX_CLI),
                        {"run", "--yes", "--no-report", "--operator", "driver", strFile});
    }

    // The environment of a run with its journal under strDataHome, on the instrument at strPort.
    static QProcessEnvironment Environment(const QString& strDataHome, const QString& strPort)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRIX_PORTS"), strPort);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), strDataHome);
        return environment;
    }
    ~JournalDriver()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The journal folder of a run whose data home is strDataHome.
    static QString JournalFolder(const QString& strDataHome) { return strDataHome + "/Orvantec/KESTRIX/journal"; }

    // Waits until the run has ended step nStep normally.
    bool WaitForStepEnded(int nStep, int nTimeoutMs = 20000)
    {
        const QByteArray line = "Step " + QByteArray::number(nStep) + " of ";
        QDeadlineTimer deadline(nTimeoutMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray read = m_process.readLine().trimmed();
                if (read.startsWith(line) && read.endsWith("ended: PASS"))
                    return true;
            }
            if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return false;
    }

    QProcess& process() { return m_process; }

    // A setting of eight steps of one second each, saved at strPath.
    static void SaveSetting(const QString& strPath, uint32_t ulMachineType = 1)
    {
        CKestrixDoc doc;
        doc.OnNewDocument(ulMachineType, 0);
        doc.m_Setting.m_lTestTime = 1;
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 570, 10, {}, {}};
        doc.MakeExecList();
        doc.SaveFile(strPath);
    }

private:
    QProcess m_process;
};
