// The least a QtCore command-line program does: an application object, its
// arguments parsed, one line printed. The anchor for kestrix-cli's start-up.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Any file."));
    parser.process(app);
    QTextStream(stdout) << parser.positionalArguments().value(0) << '\n';
    return 0;
}
