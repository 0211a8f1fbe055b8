#pragma once

#include "data/CKestrixDoc.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

// journal_run_driver as a program of its own (the target defines
// KESTRIX_JOURNAL_DRIVER): a run with its journal, on the instrument at
// strPort, to be stopped or killed from outside.
class JournalDriver
{
public:
    JournalDriver(const QString& strFile, const QString& strJournalFolder, const QString& strPort, int nPollMs = 20)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRIX_PORTS"), strPort);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KESTRIX_JOURNAL_DRIVER),
                        {strFile, strJournalFolder, QString::number(nPollMs)});
    }
    ~JournalDriver()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // Waits until the run has ended step nStep normally.
    bool WaitForStepEnded(int nStep, int nTimeoutMs = 20000)
    {
        const QByteArray line = "step-ended " + QByteArray::number(nStep);
        QDeadlineTimer deadline(nTimeoutMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == line)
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
