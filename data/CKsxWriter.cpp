#include "data/CKsxWriter.h"

#include <QIODevice>
#include <QtEndian>

namespace {

constexpr qsizetype kWriteBlockSize = 256 * 1024;

char16_t Utf16(QChar c)
{
    return c.unicode();
}

char16_t Utf16(char c)
{
    return static_cast<unsigned char>(c); // Latin-1
}

} // namespace

CKsxWriter::CKsxWriter(QIODevice& device)
    : m_device(device)
    , m_block(kWriteBlockSize, Qt::Uninitialized)
{
}

void CKsxWriter::WriteText(QStringView text)
{
    WriteChars(text.data(), text.size());
}

void CKsxWriter::WriteText(QLatin1StringView text)
{
    WriteChars(text.data(), text.size());
}

void CKsxWriter::WriteInt(int32_t nValue)
{
    WriteUInt(static_cast<uint32_t>(nValue));
}

void CKsxWriter::WriteUInt(uint32_t ulValue)
{
    qToLittleEndian(ulValue, Room(4));
}

// A write that stops short (a full disk, a size limit) gives no reason; the
// write of the rest that then fails gives the system's.
bool CKsxWriter::Flush()
{
    const char* p = m_block.constData();
    for (qsizetype nLeft = m_nUsed; nLeft > 0 && m_strError.isEmpty();) {
        const qint64 nWritten = m_device.write(p, nLeft);
        if (nWritten <= 0) {
            m_strError = m_device.errorString();
            break;
        }
        p += nWritten;
        nLeft -= nWritten;
    }
    m_nUsed = 0;
    return m_strError.isEmpty();
}

template <typename Char> void CKsxWriter::WriteChars(const Char* pChars, qsizetype nLength)
{
    WriteLength(nLength);
    while (nLength > 0) {
        const qsizetype nChunk = std::min(nLength, kWriteBlockSize / 2);
        char* pOut = Room(2 * nChunk);
        for (qsizetype i = 0; i < nChunk; ++i)
            qToLittleEndian(Utf16(pChars[i]), pOut + 2 * i);
        pChars += nChunk;
        nLength -= nChunk;
    }
}

// 0xFF, 0xFFFE marks 16-bit characters; then the shortest length form.
void CKsxWriter::WriteLength(qsizetype nLength)
{
    char* p = Room(3);
    p[0] = char(0xFF);
    qToLittleEndian<uint16_t>(0xFFFE, p + 1);
    if (nLength < 0xFF) {
        *Room(1) = char(nLength);
        return;
    }
    *Room(1) = char(0xFF);
    if (nLength < 0xFFFE) {
        qToLittleEndian<uint16_t>(uint16_t(nLength), Room(2));
        return;
    }
    qToLittleEndian<uint16_t>(0xFFFF, Room(2));
    if (nLength < 0xFFFFFFFF) {
        qToLittleEndian<uint32_t>(uint32_t(nLength), Room(4));
        return;
    }
    qToLittleEndian<uint32_t>(0xFFFFFFFF, Room(4));
    qToLittleEndian<uint64_t>(uint64_t(nLength), Room(8));
}

// nBytes of the block to fill, flushing first when they do not fit.
char* CKsxWriter::Room(qsizetype nBytes)
{
    if (m_nUsed + nBytes > m_block.size())
        Flush();
    char* p = m_block.data() + m_nUsed;
    m_nUsed += nBytes;
    return p;
}
