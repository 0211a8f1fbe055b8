/*
 * Turns journal records into checked lines and back. Encode links the record if asked, then adds a
 * tab, the check and a line feed; Decode parses only what Checks accepts, and both directions take
 * the check from the same function.
 */
#include "records/JournalLine.h"

#include "records/JournalChain.h"
#include "data/Sha256.h"

#include <QJsonDocument>

namespace {

constexpr qsizetype kCheckDigits = 8;

QByteArray CheckOf(QByteArrayView json)
{
    char szCheck[kCheckDigits + 1];
    JournalLine::Check(json.data(), size_t(json.size()), szCheck);
    return QByteArray(szCheck, kCheckDigits);
}

} // namespace

void JournalLine::Check(const char* pJson, size_t nBytes, char (&szCheck)[9])
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const Sha256::Digest digest = Sha256::Of(pJson, nBytes);
    // Each of the first four digest bytes gives two digits, high half first: 0x3f becomes "3f".
    for (size_t i = 0; i < kCheckDigits / 2; ++i) {
        szCheck[2 * i] = kDigits[digest[i] >> 4];
        szCheck[2 * i + 1] = kDigits[digest[i] & 0xf];
    }
    szCheck[kCheckDigits] = '\0';
}
QByteArray JournalLine::Encode(const QJsonObject& record, QByteArrayView prevHex)
{
    QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    // The link goes in before the check is taken, so that the check covers it too.
    if (!prevHex.isEmpty())
        json = JournalChain::Linked(json, prevHex);
    return json + '\t' + CheckOf(json) + '\n';
}

QByteArrayView JournalLine::JsonOf(QByteArrayView line)
{
    return line.first(std::max<qsizetype>(0, line.size() - kCheckDigits - 1));
}

bool JournalLine::Checks(QByteArrayView line)
{
    const qsizetype nTab = line.size() - kCheckDigits - 1;
    // For nine bytes or fewer nTab is not positive, so this test must precede the indexing.
    return nTab > 0 && line[nTab] == '\t' && line.sliced(nTab + 1) == CheckOf(line.first(nTab));
}

std::optional<QJsonObject> JournalLine::Decode(QByteArrayView line)
{
    if (!Checks(line))
        return std::nullopt;
    const QByteArrayView json = line.first(line.size() - kCheckDigits - 1);
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
