#include "records/JournalLine.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {

constexpr qsizetype kCheckDigits = 8;

QByteArray Check(QByteArrayView json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).left(kCheckDigits / 2).toHex();
}

} // namespace

QByteArray JournalLine::Encode(const QJsonObject& record)
{
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return json + '\t' + Check(json) + '\n';
}

std::optional<QJsonObject> JournalLine::Decode(QByteArrayView line)
{
    const qsizetype nTab = line.size() - kCheckDigits - 1;
    if (nTab <= 0 || line[nTab] != '\t')
        return std::nullopt;
    const QByteArrayView json = line.first(nTab);
    if (line.sliced(nTab + 1) != Check(json))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
