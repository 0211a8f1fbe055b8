#include "data/CKsxReader.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kReadBlockSize = 1024 * 1024;

} // namespace

CKsxReader::CKsxReader(QIODevice& device)
    : m_device(device)
    , m_block(kReadBlockSize, Qt::Uninitialized)
    , m_nBlockOffset(device.pos())
    , m_nDeviceLeft(std::max<qint64>(0, device.size() - device.pos()))
{
}

const QString& CKsxReader::ReadText()
{
    const TextLength length = ReadLength();
    m_strText.resize(length.nChars);
    char16_t* pOut = reinterpret_cast<char16_t*>(m_strText.data());
    const qsizetype nCharBytes = length.bWide ? 2 : 1;
    for (qint64 nLeft = length.nChars; nLeft > 0 && !Failed();) {
        const qsizetype nChunk = std::min<qint64>(nLeft, kReadBlockSize / nCharBytes);
        const char* pIn = Take(nChunk * nCharBytes);
        if (!pIn)
            break;
        if (length.bWide)
            qFromLittleEndian<char16_t>(pIn, nChunk, pOut);
        else
            std::transform(pIn, pIn + nChunk, pOut, [](char c) { return char16_t(uchar(c)); }); // Latin-1
        pOut += nChunk;
        nLeft -= nChunk;
    }
    if (Failed())
        m_strText.clear();
    return m_strText;
}

void CKsxReader::SkipOtherText()
{
    const TextLength length = ReadLength();
    const qint64 nBytes = length.nChars * (length.bWide ? 2 : 1);
    if (nBytes <= m_nEnd - m_nPos) {
        m_nPos += nBytes;
        return;
    }
    for (qint64 nLeft = nBytes; nLeft > 0;) {
        const qsizetype nChunk = std::min<qint64>(nLeft, kReadBlockSize);
        if (!Take(nChunk))
            return;
        nLeft -= nChunk;
    }
}

bool CKsxReader::ReadTextOneOf(std::initializer_list<const char*> texts)
{
    const QString& strText = ReadText();
    return std::any_of(texts.begin(), texts.end(),
                       [&strText](const char* text) { return strText == QLatin1StringView(text); });
}

bool CKsxReader::CanHold(qint64 nItems, qint64 nMinBytes)
{
    if (nItems > 0 && nItems > RoomFor(nMinBytes)) {
        Fail(STATUS_TRUNCATED, QStringLiteral("The file is truncated or damaged: a count of %1 before byte %2 "
                                              "claims more items than the file can hold.")
                                   .arg(nItems)
                                   .arg(Offset()));
    }
    return !Failed();
}

// Nearly every text is 16-bit with a one-byte length (FF FE FF n) or, in
// older files, 8-bit with a one-byte length (n); those are taken at once.
CKsxReader::TextLength CKsxReader::ReadLength()
{
    if (const int nChars = ShortWideTextChars(); nChars >= 0) {
        m_nPos += 4;
        return TextLength{nChars, true};
    }
    const qint64 nStart = Offset();
    TextLength length;
    if (m_nEnd - m_nPos >= 4) {
        const auto* p = reinterpret_cast<const uchar*>(m_block.constData() + m_nPos);
        if (p[0] != 0xFF) {
            ++m_nPos;
            return CheckLength(nStart, p[0], length) ? length : TextLength();
        }
        if (p[1] == 0xFE && p[2] == 0xFF && p[3] != 0xFF) {
            m_nPos += 4;
            length.bWide = true;
            return CheckLength(nStart, p[3], length) ? length : TextLength();
        }
    }
    return ReadLongLength();
}

// The general length form: a byte; 0xFF then a word, where 0xFFFE marks
// 16-bit characters and restarts with a byte; 0xFFFF then a double word;
// 0xFFFFFFFF then a 64-bit length.
CKsxReader::TextLength CKsxReader::ReadLongLength()
{
    const qint64 nStart = Offset();
    TextLength length;
    const char* p = Take(1);
    uint64_t ulLength = p ? uchar(*p) : 0;
    if (ulLength == 0xFF) {
        ulLength = (p = Take(2)) ? qFromLittleEndian<uint16_t>(p) : 0;
        if (ulLength == 0xFFFE) {
            length.bWide = true;
            ulLength = (p = Take(1)) ? uchar(*p) : 0;
            if (ulLength == 0xFF)
                ulLength = (p = Take(2)) ? qFromLittleEndian<uint16_t>(p) : 0;
        }
        if (ulLength == 0xFFFF)
            ulLength = (p = Take(4)) ? qFromLittleEndian<uint32_t>(p) : 0;
        if (ulLength == 0xFFFFFFFF)
            ulLength = (p = Take(8)) ? qFromLittleEndian<uint64_t>(p) : 0;
    }
    return !Failed() && CheckLength(nStart, ulLength, length) ? length : TextLength();
}

// Fills in the length of the text at nStart, or fails when no text can have it,
// the file cannot hold it or no text of the format is that long.
bool CKsxReader::CheckLength(qint64 nStart, uint64_t ulLength, TextLength& length)
{
    if (ulLength > 0x7FFFFFFF) {
        Fail(STATUS_FORMAT_ERROR,
             QStringLiteral("The file is damaged: the text length at byte %1 does not fit in 31 bits.").arg(nStart));
        return false;
    }
    const qint64 nBytes = qint64(ulLength) * (length.bWide ? 2 : 1);
    if (nBytes > Remaining()) {
        Fail(STATUS_TRUNCATED, QStringLiteral("The file is truncated or damaged: the text at byte %1 claims %2 bytes, "
                                              "but the file holds only %3 more.")
                                   .arg(nStart)
                                   .arg(nBytes)
                                   .arg(Remaining()));
        return false;
    }
    if (qint64(ulLength) > kMaxTextChars) {
        Fail(STATUS_FORMAT_ERROR, QStringLiteral("The file is damaged: the text at byte %1 claims %2 characters; "
                                                 "no text of a setting file has more than %3.")
                                      .arg(nStart)
                                      .arg(ulLength)
                                      .arg(kMaxTextChars));
        return false;
    }
    length.nChars = qint64(ulLength);
    return true;
}

// Moves the unread bytes to the front of the block and tops it up from the
// device until at least nBytes are there.
bool CKsxReader::Fill(qsizetype nBytes)
{
    if (Failed())
        return false;
    const qsizetype nUnread = m_nEnd - m_nPos;
    std::memmove(m_block.data(), m_block.constData() + m_nPos, nUnread);
    m_nBlockOffset += m_nPos;
    m_nPos = 0;
    m_nEnd = nUnread;
    while (m_nEnd < nBytes && nBytes <= Remaining()) {
        const qint64 nWanted = std::min<qint64>(m_block.size() - m_nEnd, m_nDeviceLeft);
        const qint64 nRead = m_device.read(m_block.data() + m_nEnd, nWanted);
        if (nRead < 0) {
            Fail(STATUS_READ_ERROR, QStringLiteral("The file could not be read: %1").arg(m_device.errorString()));
            return false;
        }
        if (nRead == 0)
            m_nDeviceLeft = 0; // the file shrank while being read
        m_nEnd += nRead;
        m_nDeviceLeft -= nRead;
    }
    if (m_nEnd < nBytes) {
        Fail(STATUS_TRUNCATED,
             QStringLiteral("The file is truncated or damaged: it ends inside the item at byte %1.").arg(Offset()));
        return false;
    }
    return true;
}

void CKsxReader::Fail(Status nStatus, const QString& strMessage)
{
    if (Failed())
        return;
    m_nStatus = nStatus;
    m_strError = strMessage;
    m_nBlockOffset += m_nPos; // drop what is buffered, so that every later read fails
    m_nPos = m_nEnd = 0;
    m_nDeviceLeft = 0;
}
