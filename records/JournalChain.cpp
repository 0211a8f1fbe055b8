/*
 * Puts the link into new records and, fed a journal's lines in order through OnRecord and
 * OnDamaged, follows the links and remembers the first break. A record's link is compared with the
 * hash of the record before it, and records that seal are collected in m_seals. A break is final:
 * later records only move m_head on. Hashes cover the exact bytes of the JSON, so the same data
 * written in another layout no longer fits.
 */
#include "records/JournalChain.h"

#include "records/JournalRecords.h"
#include "data/Sha256.h"

using namespace JournalRecords;

namespace {

// These 9 bytes, the 64 digits, the closing quote and the comma or brace after it make kLinkBytes
// 75.
constexpr QByteArrayView kLinkStart = R"({"prev":")";
// {"prev":"HEX", : where the record's own fields start
constexpr qsizetype kLinkBytes = kLinkStart.size() + JournalChain::kHexDigits + 2;

bool IsHex(QByteArrayView text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QByteArray JournalChain::Hash(QByteArrayView bytes)
{
    char szHex[kHexDigits + 1];
    Sha256::HexOf(bytes.data(), size_t(bytes.size()), szHex);
    return QByteArray(szHex, kHexDigits);
}

QByteArray JournalChain::Linked(const QByteArray& json, QByteArrayView prevHex)
{
    const QByteArray link = kLinkStart.toByteArray() + prevHex.toByteArray() + '"';
    if (json == "{}")
        return link + '}';
    // The link brings its own opening brace, so that of json is dropped: {"a":1} becomes
    // {"prev":"HEX","a":1}. An empty object is handled above, since it must get no comma.
    return link + ',' + json.sliced(1);
}

QByteArrayView JournalChain::LinkOf(QByteArrayView json)
{
    // The size check comes first because cAfter is read at index 74, the last of the 75 bytes. The
    // result is a view into json and lives no longer than its bytes.
    if (json.size() < kLinkBytes || !json.startsWith(kLinkStart))
        return {};
    const QByteArrayView link = json.sliced(kLinkStart.size(), kHexDigits);
    const char cAfter = json[kLinkStart.size() + kHexDigits + 1];
    return IsHex(link) && json[kLinkStart.size() + kHexDigits] == '"' && (cAfter == ',' || cAfter == '}')
        ? link
        : QByteArrayView();
}

QByteArrayView JournalChain::FieldsOf(QByteArrayView json)
{
    // Without a link only the opening brace is skipped, and qMin keeps an empty text from being
    // sliced past its end.
    return LinkOf(json).isEmpty() ? json.sliced(qMin<qsizetype>(1, json.size())) : json.sliced(kLinkBytes);
}

QByteArray JournalChain::NamedSeal(const QString& strEvent, const QJsonObject& record)
{
    return strEvent == kApproved || strEvent == kReportIssued ? record.value(kSeal).toString().toLatin1() : QByteArray();
}

void JournalChain::OnRecord(int nLine, QByteArrayView json, const QString& strEvent, const QString& strIdentity,
                            const QByteArray& namedSeal, bool bPassesOver)
{
    const QByteArrayView link = LinkOf(json);
    const bool bFirst = m_bFirst;
    m_bFirst = false;
    // Set before any check, so that Head() gives the last whole record even when the chain is
    // broken or absent.
    m_head = Hash(json);
    if (bFirst) {
        // The first whole record decides for the whole journal whether links are expected.
        m_bChained = !link.isEmpty();
        if (!m_bChained)
            return;
        if (m_nPending != 0)
            return Break(m_nPending, QStringLiteral("it is damaged"));
        if ((strEvent != kRunStarted && strEvent != kPlanStarted) || strIdentity.isEmpty() || link != Hash(strIdentity.toUtf8()))
            return Break(nLine, QStringLiteral("it is not the start of the run it claims"));
    } else if (!m_bChained || !Holds()) {
        return;
    } else if (link != m_expected) {
        // A damaged line in between is the likelier cause, so it is blamed before the record
        // itself.
        if (m_nPending != 0)
            return Break(m_nPending, QStringLiteral("it was changed or damaged"));
        if (!m_seals.isEmpty() && m_seals.last().nLine == m_nLastFitting)
            return Break(nLine, QStringLiteral("it was appended after the seal"));
        return Break(nLine, QStringLiteral("it does not follow the record before it: a record was changed, "
                                           "removed or moved"));
    } else if (m_nPending != 0 && !bPassesOver) {
        return Break(m_nPending, QStringLiteral("it is no part of the chain: a line was inserted, or a record damaged"));
    } else if (!m_seals.isEmpty() && !Seals(strEvent, true) && strEvent != kReportIssued) {
        return Break(nLine, QStringLiteral("it was appended after the seal"));
    } else if (!namedSeal.isEmpty() && (m_seals.isEmpty() || namedSeal != m_seals.last().hash)) {
        // Checked before this record can join m_seals, so an approval must name the seal before
        // it, not its own. An older seal of the same run is refused too.
        return Break(nLine, QStringLiteral("it names the seal %1, which is not the journal's seal before it")
                                .arg(QString::fromLatin1(namedSeal)));
    }
    m_nPending = 0; // a line the chain passes over: cut short by a crash
    m_expected = m_head;
    m_nLastFitting = nLine;
    // A report issued moves m_expected on but adds no seal, so the next record links to it while
    // Seal() stays the same.
    if (Seals(strEvent, !m_seals.isEmpty()))
        m_seals.append({nLine, m_head});
}

bool JournalChain::Seals(const QString& strEvent, bool bSealed)
{
    // Amendments and approvals seal only what is sealed already; before the run's end they are
    // ordinary records.
    return strEvent == kRunEnded || strEvent == kPlanEnded
        || (bSealed && (strEvent == kAmended || strEvent == kApproved));
}

void JournalChain::OnDamaged(int nLine)
{
    // Keeps the first of several damaged lines; OnRecord clears it once a record fits.
    if (m_nPending == 0)
        m_nPending = nLine;
}

void JournalChain::Break(int nLine, const QString& strWhy)
{
    m_nBrokenAt = nLine;
    m_strWhy = strWhy;
}

int JournalChain::SealedAt(const QByteArray& strSeal) const
{
    for (const Sealed& sealed : m_seals) {
        // Hash writes lowercase, so a seal given in capitals is brought to that form first.
        if (sealed.hash == strSeal.toLower())
            return sealed.nLine;
    }
    return -1;
}

QString JournalChain::Problem() const
{
    // Must come first: a journal without links never breaks, so Holds() is true for it as well.
    if (!HasChain())
        return QStringLiteral("carries no chain: it was written before records were sealed");
    if (!Holds())
        return QStringLiteral("does not verify: record %1 does not fit: %2").arg(BrokenAt()).arg(Why());
    if (Seal().isEmpty())
        return QStringLiteral("is unsealed: it has no end. Its records hold together up to record %1, its last "
                              "whole record")
            .arg(LastFitting());
    if (DamagedTail() != 0)
        return QStringLiteral("does not verify: line %1 after the seal is no record").arg(DamagedTail());
    return {};
}

QString JournalChain::SealText() const
{
    if (!HasChain())
        return QStringLiteral("no chain (written before records were sealed)");
    if (!Holds())
        return QStringLiteral("record does not verify (line %1: %2)").arg(BrokenAt()).arg(Why());
    return Seal().isEmpty() ? QStringLiteral("unsealed") : QString::fromLatin1(Seal());
}
