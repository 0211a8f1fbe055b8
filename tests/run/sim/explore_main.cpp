// Explores runs of random scripts on the virtual clock for a while and
// prints the script of every seed that breaks a rule of the run, to replay
// with --script.
#include "run/sim/RunWorld.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

namespace {

// The exit code tells the cases apart: 2 for a script that does not parse, with nothing played, 1
// for a run that broke a rule, 0 for one that held. An empty string from Play() means that no rule
// was broken. The transcript is printed in both played cases, ahead of the verdict.
int Replay(const QString& strScript, QTextStream& out)
{
    QString strError;
    const std::optional<RunScript> script = RunScript::Parse(strScript, strError);
    if (!script) {
        out << strError << '\n';
        return 2;
    }
    RunWorld world(*script);
    const QString strBroken = world.Play();
    out << world.Transcript() << '\n' << (strBroken.isEmpty() ? QStringLiteral("no rule broken") : strBroken) << '\n';
    return strBroken.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Explores interleavings of a run's events from seeds.");
    parser.addHelpOption();
    parser.addOption({"seconds", "Explore for this long (default 10).", "N", "10"});
    parser.addOption({"seed", "The first seed (default: a random one).", "S"});
    parser.addOption({"script", "Replays one script and prints the commands sent.", "TEXT"});
    parser.process(app);
    QTextStream out(stdout);
    // A script takes precedence: with it, --seconds and --seed are not read.
    if (parser.isSet("script"))
        return Replay(parser.value("script"), out);

    // Fractions count: "2.5" gives 2500 ms.
    const qint64 nLimitMs = qint64(parser.value("seconds").toDouble() * 1000);
    uint32_t nSeed = parser.isSet("seed") ? parser.value("seed").toUInt() : QRandomGenerator::system()->generate();
    out << "exploring from seed " << nSeed << " for " << nLimitMs / 1000.0 << " s" << Qt::endl;
    QElapsedTimer elapsed;
    elapsed.start();
    int nRuns = 0, nBroken = 0;
    // The time is checked only between runs, so a run begun in time is played to its end. The seed
    // is unsigned and wraps to 0 after 4294967295.
    for (; elapsed.elapsed() < nLimitMs; ++nSeed, ++nRuns) {
        const RunScript script = RunScript::Random(nSeed);
        RunWorld world(script);
        const QString strBroken = world.Play();
        if (strBroken.isEmpty())
            continue;
        ++nBroken;
        // Qt::endl flushes, so a finding is out even if the exploration is then interrupted.
        out << "seed " << nSeed << ": " << strBroken << "\n  script: " << script.Text() << Qt::endl;
    }
    out << nRuns << " runs explored, " << nBroken << " broke a rule" << Qt::endl;
    return nBroken == 0 ? 0 : 1;
}
