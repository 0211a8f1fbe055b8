#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CTestProperty;
struct PdfReportInput;

// The header fields a test report may not leave blank: the lab, the
// customer, the EUT's identification, the method and the operator. A blank
// one must be marked "N/A" with a reason, which the report prints.
namespace MandatoryFields {

// By header field key: why the field is not given.
using NotApplicable = QHash<QString, QString>;

// The keys of the mandatory fields that are blank and not marked N/A in
// input; the operator is given by the one who performed the run, where
// input names one.
QStringList MissingKeys(const CTestProperty& header, const PdfReportInput& input);
// Their labels.
QStringList Missing(const CTestProperty& header, const PdfReportInput& input);
// The refusal naming them, e.g. for "Customer, Edition".
QString Refusal(const QStringList& missing);

// The field kept under strKey as a report shows it: a blank one marked N/A
// shows "N/A: " and why.
QString Shown(const CTestProperty& header, const NotApplicable& notApplicable, const QString& strKey);

// "FIELD=REASON" (FIELD a header field key) put into notApplicable; false,
// with the reason, when it is not one.
bool Parse(const QString& strMark, NotApplicable& notApplicable, QString& strError);

} // namespace MandatoryFields
