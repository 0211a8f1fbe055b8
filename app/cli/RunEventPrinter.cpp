/*
 * Formats a run event as one line and judges success by the stream's status after the flush.
 */
#include "app/cli/RunEventPrinter.h"

#include "app/cli/RunEvent.h"

#include <QJsonDocument>

RunEventPrinter::RunEventPrinter(QTextStream& out, Format nFormat)
    : m_out(out)
    , m_nFormat(nFormat)
{
}

bool RunEventPrinter::Print(const RunEvent& event)
{
    if (m_nFormat == FORMAT_TEXT) {
        m_out << event.strText << '\n';
    } else {
        QJsonObject object = event.fields;
        object.insert("event", event.strName);
        // A local time's ISO text carries no offset; a fixed offset adds one, such as +02:00.
        object.insert("time", event.time.toOffsetFromUtc(event.time.offsetFromUtc()).toString(Qt::ISODateWithMs));
        m_out << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
    }
    m_out.flush();
    // The status sticks: after one failed write, later calls return false too.
    return m_out.status() == QTextStream::Ok;
}

QString RunEventPrinter::ErrorString() const
{
    return m_out.device() ? m_out.device()->errorString() : QString();
}
