#pragma once

#include "data/CExecData.h"
#include "link/CDiduzovIntl.h"
#include "link/Instrument.h"

#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <optional>
#include <type_traits>
#include <vector>

// A scripted stand-in for the instrument, behind the same interface as the
// real one. It behaves like a small instrument (the line, a started step that
// ends after a number of status polls, pause, stop, errors), logs every
// command as it would go on the wire, and can be told to answer a status poll
// in a set way or not at all. Thread-safe: jobs call it on the link thread
// while a test reads it.
class FakeInstrument : public Instrument
{
public:
    // How many status polls a started step runs before it ends.
    void SetStepPolls(int nPolls) { Locked([&] { m_nStepPolls = nPolls; }); }
    // The next status polls answer these (nullopt: no answer), then behaviour resumes.
    void ScriptStatus(std::initializer_list<std::optional<uint8_t>> replies)
    {
        Locked([&] { m_script.insert(m_script.end(), replies); });
    }
    // Every exchange fails, as with a silent or unplugged instrument.
    void SetSilent(bool bSilent) { Locked([&] { m_bSilent = bSilent; }); }
    // Raises an error now, ending a running step.
    void RaiseError(int nCode)
    {
        Locked([&] {
            m_nError = nCode;
            m_bRunning = m_bPaused = false;
        });
    }
    void SetMachineType(int nMachineType) { Locked([&] { m_nMachineType = nMachineType; }); }
    // Loading a step takes this long, as on a slow line.
    void SetLoadTime(int nMs) { Locked([&] { m_nLoadMs = nMs; }); }
    // Times come from now() and a slow load lets pass(ms) go by, in place of
    // the steady clock and a sleep: for a test on a virtual clock.
    void UseTime(std::function<qint64()> now, std::function<void(int)> pass)
    {
        m_now = std::move(now);
        m_pass = std::move(pass);
    }
    // Loading a step fails at its first command.
    void RefuseLoading(bool bRefuse) { Locked([&] { m_bRefuseLoading = bRefuse; }); }
    // A step started on the instrument's own panel.
    void StartLocally() { Locked([&] { Start(); }); }

    QStringList Commands() const { return Locked([&] { return m_commands; }); }
    // When each command came, in milliseconds of a steady clock.
    std::vector<qint64> CommandTimes() const { return Locked([&] { return m_times; }); }
    void ClearCommands()
    {
        Locked([&] {
            m_commands.clear();
            m_times.clear();
        });
    }
    bool IsLineOn() const { return Locked([&] { return m_bLineOn; }); }
    bool IsRunning() const { return Locked([&] { return m_bRunning; }); }

    bool QueryStatus(uint8_t* pbyStatus) override
    {
        return Locked([&] {
            *pbyStatus = 0;
            Log("QB");
            std::optional<uint8_t> reply = m_bSilent ? std::nullopt : std::optional<uint8_t>(Status());
            if (!m_script.empty()) {
                reply = m_script.front();
                m_script.pop_front();
            }
            *pbyStatus = reply.value_or(0);
            return reply.has_value();
        });
    }
    bool QueryModel(int* pnMachineType) override
    {
        return Locked([&] {
            Log("QT");
            *pnMachineType = m_bSilent ? 0 : m_nMachineType;
            return !m_bSilent;
        });
    }
    bool QueryErrorText(QString& strError) override
    {
        return Locked([&] {
            Log("QQ");
            strError = m_bSilent ? QString() : CDiduzovIntl::ErrorText(m_nError);
            return !m_bSilent;
        });
    }
    bool QueryTestTime(int* pnSeconds) override
    {
        return Locked([&] {
            Log("QF");
            *pnSeconds = m_bSilent ? 0 : m_nElapsedPolls;
            return !m_bSilent;
        });
    }
    bool SendStepParameters(const CExecData* pData) override
    {
        const int nLoadMs = Locked([&] { return m_nLoadMs; });
        if (m_pass)
            m_pass(nLoadMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(nLoadMs));
        return Locked([&] {
            Log("QA");
            if (m_bSilent || m_bRefuseLoading)
                return false;
            for (const QString& strCommand : CDiduzovIntl::StepCommands(*pData))
                Log(strCommand);
            return true;
        });
    }
    bool StartTest() override
    {
        return Command("CA", [this] {
            if (m_bRunning)
                m_bPaused = !m_bPaused;
            else if (m_nError == 0)
                Start();
        });
    }
    bool StopTest() override { return Command("CB", [this] { m_bRunning = m_bPaused = false; }); }
    bool LineOn() override { return Command("CC", [this] { m_bLineOn = true; }); }
    bool LineOff() override
    {
        return Command("CD", [this] {
            m_bLineOn = false;
            m_bRunning = m_bPaused = false;
        });
    }
    bool ResetError() override { return Command("PN", [this] { m_nError = 0; }); }
    bool Reconnect() override { return Locked([&] { return !m_bSilent; }); }

private:
    template <class F> std::invoke_result_t<F&> Locked(F f) const
    {
        std::lock_guard lock(m_mutex);
        return f();
    }
    template <class F> bool Command(const char* szCommand, F act)
    {
        return Locked([&] {
            Log(szCommand);
            if (m_bSilent)
                return false;
            act();
            return true;
        });
    }
    void Log(const QString& strCommand)
    {
        m_commands << strCommand;
        m_times.push_back(m_now ? m_now()
                                : std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    }
    void Start()
    {
        m_bRunning = true;
        m_bPaused = m_bEnded = false;
        m_nElapsedPolls = 0;
    }
    // A poll lets a running step's time go on; the step ends after its polls.
    uint8_t Status()
    {
        if (m_bRunning && !m_bPaused && ++m_nElapsedPolls >= m_nStepPolls) {
            m_bRunning = false;
            m_bEnded = true;
        }
        uint8_t byStatus = 0;
        if (m_bRunning)
            byStatus |= STATUS_RUNNING;
        if (m_bPaused)
            byStatus |= STATUS_PAUSED;
        if (m_bEnded)
            byStatus |= STATUS_ENDED;
        if (m_bLineOn)
            byStatus |= STATUS_LINE_ON;
        if (m_nError != 0)
            byStatus |= STATUS_ERROR;
        return byStatus;
    }

    mutable std::mutex m_mutex;
    QStringList m_commands;
    std::vector<qint64> m_times;
    std::deque<std::optional<uint8_t>> m_script;
    bool m_bSilent = false;
    bool m_bRefuseLoading = false;
    int m_nLoadMs = 0;
    std::function<qint64()> m_now;
    std::function<void(int)> m_pass;
    int m_nMachineType = 1;
    bool m_bLineOn = false;
    bool m_bRunning = false;
    bool m_bPaused = false;
    bool m_bEnded = false;
    int m_nError = 0;
    int m_nStepPolls = 3;
    int m_nElapsedPolls = 0;
};
