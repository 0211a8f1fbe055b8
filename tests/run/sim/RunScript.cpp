/*
 * Turns a simulated run, its settings and its timed actions, into one line of text and back, and
 * makes such runs from a seed. The table of kinds drives all of it: it says which action names
 * Parse takes, which of them carry a number in the text, and what Random draws from. What Text
 * writes for a random script, Parse reads back to the same script. Settings come first, and each
 * action follows after a bar.
 */
#include "run/sim/RunScript.h"

#include <algorithm>
#include <random>

namespace {

// Each action and whether it takes an argument.
const QList<std::pair<QString, bool>> kKinds = {
    {"start", false},       // START: pauses or resumes a running step
    {"stop", false},        // STOP
    {"esc", false},         // Esc
    {"signal", false},      // SIGTERM to the program
    {"line-off", false},    // LINE OFF
    {"decline", false},     // the next question is answered Cancel
    {"eut-fail", true},     // monitor N sees the EUT fail
    {"eut-recover", true},  // monitor N sees it well again
    {"observe", false},     // the operator saw something (F2)
    {"recovered", false},   // and it is over (F3)
    {"silent", false},      // the instrument stops answering
    {"answer", false},      // and answers again
    {"error", true},        // the instrument raises error N
    {"refuse-load", false}, // the instrument refuses a step's first parameter from now on
    {"wall-step", true},    // the wall clock is set N ms forward (or back)
    {"local-start", false}, // a step started on the instrument's own panel
};

} // namespace

// Keeps the table's order. Random picks by position, so adding or moving a kind changes the script
// a seed gives.
const QStringList& RunScript::Kinds()
{
    static const QStringList kinds = [] {
        QStringList names;
        for (const auto& [strName, bArgument] : kKinds)
            names << strName;
        return names;
    }();
    return kinds;
}

// An unknown name gives false, so Parse asks no number of it and then refuses it by its name.
bool RunScript::TakesArgument(const QString& strWhat)
{
    for (const auto& [strName, bArgument] : kKinds) {
        if (strName == strWhat)
            return bArgument;
    }
    return false;
}

// Two steps of one second give, for example: steps=2 seconds=1 criterion=A monitors=pause,plain
// line-on choices=7 | 400 stop | 1400 error 3
QString RunScript::Text() const
{
    QStringList monitorTexts;
    for (bool bPause : monitors)
        monitorTexts << (bPause ? QStringLiteral("pause") : QStringLiteral("plain"));
    QString strText = QStringLiteral("steps=%1 seconds=%2 criterion=%3 monitors=%4%5 choices=%6")
                          .arg(nSteps)
                          .arg(nStepSeconds)
                          .arg(strCriterion, monitorTexts.isEmpty() ? QStringLiteral("none") : monitorTexts.join(','),
                               bLineOn ? QStringLiteral(" line-on") : QString())
                          .arg(nChoices);
    for (const Action& action : actions) {
        strText += QStringLiteral(" | %1 %2").arg(action.nAtMs).arg(action.strWhat);
        if (TakesArgument(action.strWhat))
            strText += QStringLiteral(" %1").arg(action.nArg);
    }
    return strText;
}

// Settings left out keep the defaults of RunScript. strError is written just when nullopt is
// returned.
std::optional<RunScript> RunScript::Parse(const QString& strText, QString& strError)
{
    const QStringList parts = strText.split(u'|');
    RunScript script;
    for (const QString& strWord : parts.first().split(u' ', Qt::SkipEmptyParts)) {
        const QString strKey = strWord.section(u'=', 0, 0);
        // A word without '=', such as line-on, has an empty value.
        const QString strValue = strWord.section(u'=', 1);
        bool bOk = true;
        if (strKey == "steps")
            script.nSteps = strValue.toInt(&bOk);
        else if (strKey == "seconds")
            script.nStepSeconds = strValue.toInt(&bOk);
        else if (strKey == "criterion")
            script.strCriterion = strValue;
        else if (strKey == "choices")
            script.nChoices = strValue.toUInt(&bOk);
        else if (strKey == "line-on")
            script.bLineOn = true;
        else if (strKey == "monitors" && strValue != "none")
            for (const QString& strMonitor : strValue.split(u','))
                script.monitors.push_back(strMonitor == "pause");
        else if (strKey != "monitors")
            bOk = false;
        // "monitors=none" stores nothing and still passes; an unknown key or a number that does
        // not convert ends here.
        if (!bOk) {
            strError = QStringLiteral("not understood: %1").arg(strWord);
            return std::nullopt;
        }
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringList words = parts[i].split(u' ', Qt::SkipEmptyParts);
        // bArgument starts true because it is written only for kinds that take a number.
        bool bTime = false, bArgument = true;
        Action action;
        // value() gives an empty string for a missing word, so "400 error" fails in toInt and is
        // refused.
        action.nAtMs = words.value(0).toLongLong(&bTime);
        action.strWhat = words.value(1);
        if (TakesArgument(action.strWhat))
            action.nArg = words.value(2).toInt(&bArgument);
        if (!bTime || !bArgument || !Kinds().contains(action.strWhat)) {
            strError = QStringLiteral("not an action: %1").arg(parts[i].trimmed());
            return std::nullopt;
        }
        script.actions.push_back(action);
    }
    return script;
}

// Each draw moves the generator on, so an added, removed or reordered Pick changes what follows it
// for the same seed.
RunScript RunScript::Random(uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    // Both ends are included.
    const auto Pick = [&random](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    RunScript script;
    script.nSteps = Pick(1, 4);
    script.nStepSeconds = Pick(1, 3);
    script.strCriterion = QStringList{"none", "A", "B", "C"}.at(Pick(0, 3));
    for (int i = Pick(0, 2); i > 0; --i)
        script.monitors.push_back(Pick(0, 1) == 1);
    script.bLineOn = Pick(0, 3) == 0;
    script.nChoices = uint32_t(random());
    const qint64 nRunMs = qint64(script.nSteps) * script.nStepSeconds * 1000;
    for (int i = Pick(0, 6); i > 0; --i) {
        Action action;
        // Near a step's end half the time: that is where two things meet.
        const qint64 nStepEnd = qint64(Pick(0, script.nSteps)) * script.nStepSeconds * 1000 + 400;
        // With steps of 3 s, the end of step 1 gives 3000 + 400 = 3400, so the action falls
        // between 3100 and 3700 ms. The other half is spread from 0 to two seconds past the steps'
        // total time.
        action.nAtMs = Pick(0, 1) ? std::max<qint64>(0, nStepEnd + Pick(-300, 300)) : Pick(0, int(nRunMs + 2000));
        QString strWhat = Kinds().at(Pick(0, int(Kinds().size()) - 1));
        // Without monitors the number below would be drawn from 0 to -1, a range the distribution
        // does not allow.
        if (script.monitors.empty() && strWhat.startsWith("eut-"))
            strWhat = QStringLiteral("observe");
        action.strWhat = strWhat;
        // Monitors are numbered from 0 here.
        if (strWhat.startsWith("eut-"))
            action.nArg = Pick(0, int(script.monitors.size()) - 1);
        else if (strWhat == "error")
            action.nArg = Pick(1, 6);
        else if (strWhat == "wall-step")
            action.nArg = Pick(0, 1) ? -3600000 : 3600000;
        script.actions.push_back(action);
    }
    // Actions at the same millisecond stay in the order they were drawn.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const Action& a, const Action& b) { return a.nAtMs < b.nAtMs; });
    return script;
}
