/*
 * Checks the values a person typed and words the first problem found for the usage message.
 * Options are picked by their value name, the placeholder shown in the help, so a new placeholder
 * for text must join kTypedValues to be checked.
 */
#include "app/cli/TypedOptions.h"

#include "data/TypedText.h"

namespace {

// Values that are texts, not numbers, paths or monitors.
bool IsTyped(const QCommandLineOption& option)
{
    static const QStringList kTypedValues = {"TEXT", "NAME", "NAME=REASON", "FIELD=REASON", "SERIAL", "KIND", "TYPE"};
    return kTypedValues.contains(option.valueName());
}

} // namespace

QString TypedOptions::Problem(const QCommandLineParser& args, const QList<QCommandLineOption>& options)
{
    for (const QCommandLineOption& option : options) {
        // The last of an option's names is both looked up and quoted in the message.
        const QString strName = option.names().constLast();
        if (!IsTyped(option) || !args.isSet(strName))
            continue;
        // A step's comment may run over several lines.
        const TypedText::Lines lines = strName == QLatin1String("comment") ? TypedText::LINES_ALLOWED : TypedText::ONE_LINE;
        for (const QString& strValue : args.values(strName)) {
            if (const QString strProblem = TypedText::Problem(strValue, lines); !strProblem.isEmpty())
                return QStringLiteral("--%1 %2").arg(strName, strProblem);
        }
    }
    return {};
}
