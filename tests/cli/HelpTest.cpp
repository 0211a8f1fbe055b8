// What kestrix-cli tells about itself: the commands, their options, the exit
// statuses (the same as the README's) and the version.
#include "app/AppInfo.h"
#include "support/CliRun.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

// Exit status and its meaning, from the lines of text that match the pattern.
QMap<int, QString> ExitStatuses(const QString& strText, const QRegularExpression& line)
{
    QMap<int, QString> statuses;
    for (auto match = line.globalMatch(strText); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        statuses.insert(found.captured(1).toInt(), found.captured(2));
    }
    return statuses;
}

TEST(Help, ListsTheExitStatusesOfTheReadme)
{
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.nExit, 0);
    const QString strHelpStatuses = help.strOut.mid(help.strOut.indexOf("Exit status:"));
    const QMap<int, QString> listed =
        ExitStatuses(strHelpStatuses, QRegularExpression("^ +(\\d+)  (.+)$", QRegularExpression::MultilineOption));

    QFile readme(QStringLiteral(KESTRIX_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QMap<int, QString> documented =
        ExitStatuses(QString::fromUtf8(readme.readAll()),
                     QRegularExpression("^\\| (\\d+) \\| (.+) \\|$", QRegularExpression::MultilineOption));

    EXPECT_EQ(listed.keys().size(), 16);
    EXPECT_EQ(listed, documented);
}

TEST(Help, EachCommandNamesItsOptions)
{
    const QString kNewHeaderOptions = "[--customer-address TEXT] [--customer-contact TEXT] [--received TEXT] "
                                      "[--condition TEXT] [--operating-mode TEXT] [--monitoring TEXT] [--auxiliary TEXT] "
                                      "[--setup TEXT] [--uncertainty TEXT] ";
    const struct {
        QStringList args;
        QString strUsage;
    } commands[] = {
        {{"search", "--help"}, "Usage: kestrix-cli search\n"},
        {{"new", "-h"}, "Usage: kestrix-cli new [--machine N] [--force] FILE\n"},
        {{"show", "some.ksx", "--help"}, "Usage: kestrix-cli show [--machine N] FILE\n"},
        {{"report", "--help"},
         "Usage: kestrix-cli report [--out PATH] [--pdf PATH] [--na FIELD=REASON] [--reason TEXT] [--journal RUN] [--machine N] "
         "[--company TEXT] [--location TEXT] [--model TEXT] [--serial TEXT] [--operator TEXT] [--standard TEXT] "
         "[--temperature TEXT] [--humidity TEXT] [--atmospheric TEXT] [--address TEXT] [--customer TEXT] "
         "[--description TEXT] [--edition TEXT] [--prefix TEXT] " + kNewHeaderOptions + "[FILE]\n"},
        {{"journal", "--help"}, "Usage: kestrix-cli journal [--seal HEX] [--by NAME] list|verify RUN|show RUN|approve RUN\n"},
        {{"plan", "--help"},
         "Usage: kestrix-cli plan [--machine N] [--title T] [--eut-model M] [--eut-serial S] [--force] [--name NAME] "
         "[--kind ac|dc|pe|signal] [--level 1|2|3|4|X] [--kv KV] [--frequency 5|100] [--coupling cdn:LINES|clamp] "
         "[--criterion A|B|C] [--time SECONDS] [--monitor MONITOR] ACTION FILE\n"},
        {{"judge", "--help"},
         "Usage: kestrix-cli judge [--step N] [--class a|b|c|d] [--effect TEXT] [--duration S] "
         "[--result PASS|FAIL|------] [--reason TEXT] [--comment TEXT] [--by NAME] RUN\n"},
        {{"people", "--help"}, "Usage: kestrix-cli people [--initials XY] list|add NAME|remove NAME\n"},
        {{"equipment", "--help"},
         "Usage: kestrix-cli equipment [--kind KIND] [--type TYPE] [--serial SERIAL] [--due YYYY-MM-DD] "
         "list|add|remove SERIAL\n"},
        {{"run", "--help"},
         "Usage: kestrix-cli run [--from N] [--yes] [--line-on] [--json] [--report PATH] [--pdf PATH] [--no-report] "
         "[--criterion A|B|C] [--no-journal] [--resume] [--no-resume] [--trust-plan-monitors] [--monitor MONITOR] [--monitor-interval SECONDS] "
         "[--pause-on-eut-fail] [--skip NAME=REASON] [--photo FILE] [--equipment SERIAL] [--allow-overdue] [--company TEXT] [--location TEXT] [--model TEXT] [--serial TEXT] "
         "[--operator TEXT] [--standard TEXT] [--temperature TEXT] [--humidity TEXT] [--atmospheric TEXT] [--address TEXT] "
         "[--customer TEXT] [--description TEXT] [--edition TEXT] [--prefix TEXT] " + kNewHeaderOptions + "FILE\n"},
    };
    for (const auto& command : commands) {
        const CliRun run = Cli(command.args);
        EXPECT_EQ(run.nExit, 0);
        EXPECT_TRUE(run.strOut.startsWith(command.strUsage)) << run.strOut.toStdString();
        EXPECT_TRUE(run.strOut.contains("-h, --help")) << run.strOut.toStdString();
    }
    EXPECT_TRUE(Cli({"report", "--help"}).strOut.contains("--out <PATH>"));
}

// The README's table of run's events, each with the words in backticks of
// its fields: the names of the fields and of their values.
QMap<QString, QStringList> DocumentedEvents()
{
    QFile readme(QStringLiteral(KESTRIX_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString strReadme = QString::fromUtf8(readme.readAll());
    const QString strTable = strReadme.mid(strReadme.indexOf("| event | when | fields |"));
    QMap<QString, QStringList> events;
    static const QRegularExpression row("^\\| (`[^|]+`) \\| [^|]+ \\| (.+) \\|$", QRegularExpression::MultilineOption);
    static const QRegularExpression quoted("`([^`]+)`");
    for (auto rows = row.globalMatch(strTable.left(strTable.indexOf("\n\n"))); rows.hasNext();) {
        const QRegularExpressionMatch found = rows.next();
        QStringList words;
        for (auto it = quoted.globalMatch(found.captured(2)); it.hasNext();)
            words << it.next().captured(1);
        for (auto it = quoted.globalMatch(found.captured(1)); it.hasNext();)
            events.insert(it.next().captured(1), words);
    }
    return events;
}

// run --help tells the same events, fields and values as the README.
TEST(Help, RunTellsTheEventsOfTheReadme)
{
    const CliRun help = Cli({"run", "--help"});
    EXPECT_EQ(help.nExit, 0);
    const QString strEvents = help.strOut.mid(help.strOut.indexOf("Events:"));
    static const QRegularExpression eventLine("^  ([a-z-]+) {2,}(.*)$", QRegularExpression::MultilineOption);
    QMap<QString, QString> told; // each event with its description, continued lines included
    QString strLast;
    for (const QString& strLine : strEvents.split('\n')) {
        const QRegularExpressionMatch match = eventLine.match(strLine);
        if (match.hasMatch())
            told[strLast = match.captured(1)] = match.captured(2);
        else if (strLine.startsWith("                ") && !strLast.isEmpty())
            told[strLast] += ' ' + strLine.trimmed();
    }
    const QMap<QString, QStringList> documented = DocumentedEvents();
    EXPECT_EQ(documented.size(), 21);
    EXPECT_EQ(told.keys(), documented.keys());
    for (auto it = documented.cbegin(); it != documented.cend(); ++it) {
        for (const QString& strWord : it.value()) {
            if (!strWord.contains(' ') && !strWord.startsWith("--") && !strWord.startsWith("\\")) {
                EXPECT_TRUE(told.value(it.key()).contains(strWord))
                    << it.key().toStdString() << ": " << strWord.toStdString();
            }
        }
    }
}

TEST(Help, VersionOfTheProject)
{
    const CliRun run = Cli({"--version"});
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strOut, QStringLiteral("kestrix-cli %1\n").arg(QLatin1String(AppInfo::kVersion)));
}

} // namespace
