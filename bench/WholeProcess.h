#pragma once

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <vector>

// Programs timed as whole processes, and the medians the benchmarks quote
// beside their floors.
namespace WholeProcess {

// The wall seconds of one run, its output thrown away; negative when it failed.
inline double Seconds(const QString& strProgram, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    process.start(strProgram, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace WholeProcess
