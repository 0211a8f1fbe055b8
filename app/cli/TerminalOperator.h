#pragma once

#include "run/RunOperator.h"

#include <QByteArray>
#include <QObject>
#include <QTextStream>

class QEventLoop;

// The person at kestrix-cli run: questions are asked on the terminal and
// answered on standard input ("y" or "yes" for OK; anything else, or the end
// of the input, for Cancel), or answered OK at once when the person said so
// beforehand (--yes). The event loop keeps running while a question waits,
// so a termination signal can cancel it.
class TerminalOperator : public QObject, public RunOperator
{
    Q_OBJECT

public:
    TerminalOperator(bool bAssumeYes, QTextStream& prompt, QObject* pParent = nullptr);

    bool Confirm(const QString& strText) override;
    void Tell(const QString& strText) override;
    // A question that --yes does not answer, asked on the terminal; told by
    // no Answered, since No leaves the run going.
    bool Choose(const QString& strText);

    // Answers the question open now, and every later one, with Cancel.
    void CancelQuestions();

signals:
    // A question is asked; its answer follows.
    void Asked(const QString& strText);
    void Answered(const QString& strText, bool bConfirmed);
    void Told(const QString& strText);

private:
    bool Ask(const QString& strText);
    // The next line of standard input; false at its end or when cancelled.
    bool ReadLine(QByteArray& line);
    void ReadAvailable();

    const bool m_bAssumeYes;
    QTextStream& m_prompt;
    // Standard input is one for the process: what one operator read ahead
    // answers the next (a test plan asks its questions beside each port's run).
    static inline QByteArray s_input; // read but not yet answered
    static inline bool s_bInputEnded = false;
    bool m_bCancelled = false;
    QEventLoop* m_pWaiting = nullptr;
};
