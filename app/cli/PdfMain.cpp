// kestrix-pdf: paints the report document for kestrix-cli report --pdf,
// taking the same arguments after "report".
#include "app/AppInfo.h"
#include "app/cli/ExitCode.h"
#include "app/cli/PdfReportCommand.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/TypedOptions.h"
#include "data/SafeFile.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // Done before anything is written: with the signal ignored, a write past the limit returns an
    // error instead of ending the process.
    SafeFile::IgnoreFileSizeLimitSignal();
    // Painting needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform's name while this object is constructed, so the variable must be set
    // before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrix-pdf"));
    QCoreApplication::setApplicationVersion(QLatin1String(AppInfo::kVersion));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.addOptions(ReportCommand::Options());
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The setting file."));
    // parse, unlike process, does not exit on a bad command line, so the message and exit status
    // are chosen here.
    const bool bParsed = parser.parse(app.arguments());
    if (const QString strError = bParsed ? TypedOptions::Problem(parser, ReportCommand::Options()) : parser.errorText();
        !strError.isEmpty()) {
        err << "kestrix-pdf: " << strError << '\n';
        return EXIT_USAGE;
    }
    return PdfReportCommand::Write(parser, out, err);
}
