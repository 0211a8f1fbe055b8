/*
 * Checks that the required header fields of a report are filled in or excused with a reason, and
 * words the outcome. Parse puts a typed mark into a map of reasons by key. MissingKeys reads such
 * a map from its input and lists required fields with neither value nor reason; Missing turns
 * those keys into labels, which Refusal joins into one message.
 */
#include "report/MandatoryFields.h"

#include "data/TypedText.h"
#include "records/CTestProperty.h"
#include "report/PdfReportInput.h"

namespace {

// Missing fields are reported in this order.
constexpr std::string_view kMandatoryKeys[] = {"company", "address", "customer", "model",
                                               "serial",  "edition", "operator"};

bool IsField(const QString& strKey)
{
    for (const TestPropertyField& field : kTestPropertyFields) {
        if (strKey == QLatin1String(field.szKey))
            return true;
    }
    return false;
}

} // namespace

QStringList MandatoryFields::MissingKeys(const CTestProperty& header, const PdfReportInput& input)
{
    // A performer's name of blanks alone does not count, so the operator field is then still
    // checked.
    const bool bPerformed = input.performed && !input.performed->strName.trimmed().isEmpty();
    QStringList missing;
    for (const std::string_view key : kMandatoryKeys) {
        const TestPropertyField& field = TestPropertyFieldOf(key);
        if (field.pValue == &CTestProperty::m_strOperator && bPerformed)
            continue;
        if ((header.*field.pValue).trimmed().isEmpty() && input.notApplicable.value(QLatin1String(field.szKey)).isEmpty())
            missing << QLatin1String(field.szKey);
    }
    return missing;
}

QStringList MandatoryFields::Missing(const CTestProperty& header, const PdfReportInput& input)
{
    QStringList labels;
    for (const QString& strKey : MissingKeys(header, input))
        labels << QLatin1String(TestPropertyFieldOf(strKey.toStdString()).szLabel);
    return labels;
}

QString MandatoryFields::Refusal(const QStringList& missing)
{
    return QString("the report needs %1: fill them in or mark them N/A with a reason").arg(missing.join(", "));
}

QString MandatoryFields::Shown(const CTestProperty& header, const NotApplicable& notApplicable, const QString& strKey)
{
    const TestPropertyField& field = TestPropertyFieldOf(strKey.toStdString());
    const QString strValue = (header.*field.pValue).trimmed();
    const QString strReason = notApplicable.value(strKey);
    // A value wins over a reason, so a mark on a filled field does not show.
    if (strValue.isEmpty() && !strReason.isEmpty())
        return "N/A: " + strReason;
    return strValue;
}

bool MandatoryFields::Parse(const QString& strMark, NotApplicable& notApplicable, QString& strError)
{
    // Splits at the first equals sign: "serial=a=b" gives the reason "a=b". Without one, left(-1)
    // returns the whole text as the key, and the empty reason is refused below.
    const qsizetype nEquals = strMark.indexOf(u'=');
    const QString strKey = strMark.left(nEquals).trimmed();
    const QString strReason = nEquals < 0 ? QString() : strMark.mid(nEquals + 1).trimmed();
    if (!IsField(strKey)) {
        strError = QString("\"%1\" names no header field").arg(strKey);
        return false;
    }
    if (strReason.isEmpty()) {
        strError = QString("N/A for %1 needs a reason: %1=REASON").arg(strKey);
        return false;
    }
    if (const QString strProblem = TypedText::Problem(strReason); !strProblem.isEmpty()) {
        strError = QString("the reason for %1 %2").arg(strKey, strProblem);
        return false;
    }
    // Reached only after the checks above, so a refused mark leaves the map unchanged; a repeated
    // key replaces its reason.
    notApplicable.insert(strKey, strReason);
    return true;
}
