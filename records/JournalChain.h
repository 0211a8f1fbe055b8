#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

// The chain that seals a run journal. Every record begins with the SHA-256
// of the JSON of the record before it ({"prev":"HEX",...}); the first with
// that of the run's identity, which the start carries. The record that ends
// the run seals the chain, and so does every amendment or approval after
// it: the hash of the last of them is the run's seal, printed on its report.
// A report issued follows the seal without changing it, so every report of
// an unchanged run bears the same seal.
// Anyone can recompute the hashes, so the seal proves nothing alone; a
// journal matched with the seal of an issued report cannot be changed
// unnoticed. Fed with a journal's lines in order, it tells whether they
// hold together and where they stop doing so.
class JournalChain
{
public:
    static constexpr qsizetype kHexDigits = 64;

    // The lowercase hexadecimal SHA-256 of bytes.
    static QByteArray Hash(QByteArrayView bytes);
    // The JSON of a record with its link to prevHex put first.
    static QByteArray Linked(const QByteArray& json, QByteArrayView prevHex);
    // The link of a record's JSON; empty when it has none.
    static QByteArrayView LinkOf(QByteArrayView json);
    // Whether a record of strEvent seals the run, bSealed: after its end was sealed.
    static bool Seals(const QString& strEvent, bool bSealed);
    // The JSON after its link's field, starting where the record's own fields start.
    static QByteArrayView FieldsOf(QByteArrayView json);

    // A whole record of the journal, at line nLine (from 1); strIdentity:
    // the run's identity, for a start; namedSeal: the seal of this journal
    // that the record names (an approval's, a report's), which must be the
    // chain's seal at that point; bPassesOver: the record says it links past
    // lines that a crash left (JournalRecords::kPassesOver).
    void OnRecord(int nLine, QByteArrayView json, const QString& strEvent, const QString& strIdentity = {},
                  const QByteArray& namedSeal = {}, bool bPassesOver = false);
    // The seal of this journal that a record of strEvent names, if any.
    static QByteArray NamedSeal(const QString& strEvent, const QJsonObject& record);
    // A line that is no whole record: cut short by a crash, set apart, or
    // damaged. Only a record that passes over it lets the chain go on.
    void OnDamaged(int nLine);

    // The journal's records are linked (journals written before are not).
    bool HasChain() const { return m_bChained; }
    // Every linked record read fits the one before it.
    bool Holds() const { return m_nBrokenAt == 0; }
    // The first line that does not fit, and why; 0 when all fit.
    int BrokenAt() const { return m_nBrokenAt; }
    QString Why() const { return m_strWhy; }
    // The seal: empty while the run has not ended, and once the chain broke.
    QByteArray Seal() const { return Holds() && !m_seals.isEmpty() ? m_seals.last().hash : QByteArray(); }
    // The last line that fits.
    int LastFitting() const { return m_nLastFitting; }
    // A line after the last that fits that is no whole record; 0 for none.
    int DamagedTail() const { return m_nPending; }
    // What a record added now links to: the hash of the last whole record.
    QByteArray Head() const { return m_head; }
    // The seal as a list shows it: "HEX", "unsealed", "record does not
    // verify (line N: WHY)" or "no chain (written before records were sealed)".
    QString SealText() const;
    // Why the journal does not verify, to follow its name ("carries no
    // chain: ...", "does not verify: ...", "is unsealed: ..."); empty when
    // it holds and is sealed.
    QString Problem() const;
    // The line after which the records no longer match strSeal, one of the
    // run's seals; -1 when strSeal is none of them.
    int SealedAt(const QByteArray& strSeal) const;

private:
    void Break(int nLine, const QString& strWhy);

    struct Sealed {
        int nLine;
        QByteArray hash;
    };
    bool m_bChained = false;
    bool m_bFirst = true;
    QByteArray m_head;      // hash of the last whole record
    QByteArray m_expected;  // the link the next record must carry
    int m_nPending = 0;     // a damaged line since the last record that fits
    int m_nBrokenAt = 0;
    int m_nLastFitting = 0;
    QString m_strWhy;
    QList<Sealed> m_seals;
};
