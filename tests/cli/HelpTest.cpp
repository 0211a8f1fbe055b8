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

    EXPECT_EQ(listed.keys().size(), 14);
    EXPECT_EQ(listed, documented);
}

TEST(Help, EachCommandNamesItsOptions)
{
    const struct {
        QStringList args;
        QString strUsage;
    } commands[] = {
        {{"search", "--help"}, "Usage: kestrix-cli search\n"},
        {{"new", "-h"}, "Usage: kestrix-cli new [--machine N] [--force] FILE\n"},
        {{"show", "some.ksx", "--help"}, "Usage: kestrix-cli show [--machine N] FILE\n"},
        {{"report", "--help"},
         "Usage: kestrix-cli report [--out PATH] [--journal RUN] [--machine N] [--company TEXT] [--location TEXT] "
         "[--model TEXT] [--serial TEXT] [--operator TEXT] [--standard TEXT] [--temperature TEXT] "
         "[--humidity TEXT] [--atmospheric TEXT] [FILE]\n"},
        {{"journal", "--help"}, "Usage: kestrix-cli journal list\n"},
        {{"run", "--help"},
         "Usage: kestrix-cli run [--from N] [--yes] [--line-on] [--json] [--report PATH] [--no-report] "
         "[--no-journal] [--resume] [--no-resume] [--company TEXT] [--location TEXT] [--model TEXT] [--serial TEXT] [--operator TEXT] [--standard TEXT] "
         "[--temperature TEXT] [--humidity TEXT] [--atmospheric TEXT] FILE\n"},
    };
    for (const auto& command : commands) {
        const CliRun run = Cli(command.args);
        EXPECT_EQ(run.nExit, 0);
        EXPECT_TRUE(run.strOut.startsWith(command.strUsage)) << run.strOut.toStdString();
        EXPECT_TRUE(run.strOut.contains("-h, --help")) << run.strOut.toStdString();
    }
    EXPECT_TRUE(Cli({"report", "--help"}).strOut.contains("--out <PATH>"));
}

TEST(Help, VersionOfTheProject)
{
    const CliRun run = Cli({"--version"});
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.strOut, QStringLiteral("kestrix-cli %1\n").arg(QLatin1String(AppInfo::kVersion)));
}

} // namespace
