/*
 * Puts a run's questions on the terminal and reads the answers line by line from standard input.
 * Confirm and Choose go through Ask, which prints the prompt and has ReadLine take one line from
 * the shared buffer. When no whole line is buffered, ReadLine spins a nested event loop that
 * ReadAvailable or CancelQuestions ends.
 */
#include "app/cli/TerminalOperator.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

TerminalOperator::TerminalOperator(bool bAssumeYes, QTextStream& prompt, QObject* pParent)
    : QObject(pParent)
    , m_bAssumeYes(bAssumeYes)
    , m_prompt(prompt)
{
}

bool TerminalOperator::Confirm(const QString& strText)
{
    emit Asked(strText);
    // The flag is read again after Ask because a cancel can arrive while its event loop runs.
    const bool bConfirmed = !m_bCancelled && (m_bAssumeYes || Ask(strText)) && !m_bCancelled;
    emit Answered(strText, bConfirmed);
    return bConfirmed;
}

bool TerminalOperator::Choose(const QString& strText)
{
    return !m_bCancelled && Ask(strText) && !m_bCancelled;
}

void TerminalOperator::Tell(const QString& strText)
{
    emit Told(strText);
}

void TerminalOperator::CancelQuestions()
{
    m_bCancelled = true;
    if (m_pWaiting)
        m_pWaiting->quit();
}

bool TerminalOperator::Ask(const QString& strText)
{
    m_prompt << strText << " [y/N] " << Qt::flush;
    QByteArray answer;
    // Without a typed Enter the cursor still stands behind the prompt, so the line is ended here.
    if (!ReadLine(answer))
        m_prompt << '\n' << Qt::flush;
    answer = answer.trimmed().toLower();
    return answer == "y" || answer == "yes";
}

bool TerminalOperator::ReadLine(QByteArray& line)
{
    // A closed standard input has nothing to wait for.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1)
        s_bInputEnded = true;
    if (!s_input.contains('\n') && !s_bInputEnded) {
        QEventLoop waiting;
        QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
        connect(&notifier, &QSocketNotifier::activated, &waiting, [this, &waiting] {
            ReadAvailable();
            if (s_input.contains('\n') || s_bInputEnded)
                waiting.quit();
        });
        m_pWaiting = &waiting;
        // A cancel that came before m_pWaiting was set had no loop to quit, so waiting now could
        // hang.
        if (!m_bCancelled)
            waiting.exec();
        m_pWaiting = nullptr;
    }
    if (m_bCancelled)
        return false;
    const qsizetype nEnd = s_input.indexOf('\n');
    if (nEnd < 0) {
        // The end of the input answers with what came before it.
        line = std::exchange(s_input, {});
        return false;
    }
    line = s_input.left(nEnd);
    s_input.remove(0, nEnd + 1);
    return true;
}

// Called when standard input is readable, so one read does not block.
void TerminalOperator::ReadAvailable()
{
    char buffer[256];
    const ssize_t nRead = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // EINTR and EAGAIN leave the input open; the notifier fires again when there is data.
    if (nRead > 0)
        s_input.append(buffer, nRead);
    else if (nRead == 0 || (errno != EINTR && errno != EAGAIN))
        s_bInputEnded = true;
}
