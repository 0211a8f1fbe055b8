/*
 * Builds one option for each entry of kTestPropertyFields and reads it back by the same key, so
 * the two functions cannot differ in the names.
 */
#include "app/cli/HeaderOptions.h"

QList<QCommandLineOption> HeaderOptions::Options()
{
    QList<QCommandLineOption> options;
    for (const TestPropertyField& field : kTestPropertyFields)
        options.append({QLatin1String(field.szKey),
                        QStringLiteral("The report header's \"%1\" (default: the run's with --journal, "
                                       "else as kept by the program).")
                            .arg(QLatin1String(field.szLabel)),
                        QStringLiteral("TEXT")});
    return options;
}

CTestProperty HeaderOptions::Apply(const QCommandLineParser& args, CTestProperty header)
{
    for (const TestPropertyField& field : kTestPropertyFields) {
        // Asked by presence, not by content: an option given with an empty text clears the field.
        if (args.isSet(QLatin1String(field.szKey)))
            header.*field.pValue = args.value(QLatin1String(field.szKey));
    }
    return header;
}
