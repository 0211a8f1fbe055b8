#pragma once

#include "data/CKsxImage.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <initializer_list>

class QIODevice;

// Reads the items of a setting file from a random-access device (a file or
// a buffer), in large blocks. No length or count from the file is trusted:
// anything that claims more bytes than the file still holds fails at once,
// and so does a text longer than any text of the format, so memory stays
// bounded by what has been read, whatever a (sparse) file claims.
// Errors are sticky: after the first one every read gives 0 or an empty
// text, and GetStatus and ErrorString say what went wrong and where.
class CKsxReader
{
public:
    // The longest text the reader takes. The longest text of the format, a
    // step's array label with the largest counters, has 54 characters.
    static constexpr qint64 kMaxTextChars = 512;

    enum Status {
        STATUS_OK,
        STATUS_TRUNCATED,    // the file ends inside an item, or an item claims more than the file holds
        STATUS_FORMAT_ERROR, // a text length that no text of the format can have
        STATUS_READ_ERROR,   // the device failed
    };

    explicit CKsxReader(QIODevice& device);

    // The next text; the reference stays valid until the next read.
    const QString& ReadText();
    void SkipText()
    {
        if (const int nChars = ShortWideTextChars(); nChars >= 0)
            m_nPos += 4 + 2 * nChars;
        else
            SkipOtherText();
    }
    // Reads a text and tells whether it is one of texts (compared without allocating).
    bool ReadTextOneOf(std::initializer_list<const char*> texts);
    int32_t ReadInt() { return static_cast<int32_t>(ReadUInt()); }
    uint32_t ReadUInt()
    {
        const char* p = Take(4);
        return p ? qFromLittleEndian<uint32_t>(p) : 0;
    }

    // The item shapes of the file layout, shared with CKsxWriter: labels
    // and markers are skipped, values are read.
    void Marker(const char*) { SkipText(); }
    void Item(const char*, int32_t& nValue)
    {
        SkipText();
        nValue = ReadInt();
    }
    void Item(const char*, uint32_t& ulValue)
    {
        SkipText();
        ulValue = ReadUInt();
    }

    // The next bytes when they are the image of a group but for its values,
    // moving past them; otherwise null, with nothing read. The image is one
    // kept for as long as the program runs.
    const char* TakeImage(const CKsxImage& image)
    {
        const qsizetype nBytes = image.Size();
        if (m_nEnd - m_nPos < nBytes && (nBytes > Remaining() || !Fill(nBytes)))
            return nullptr;
        if (m_pImage != &image) {
            m_pImage = &image;
            m_imageCopy = image.Bytes();
        }
        const char* p = m_block.constData() + m_nPos;
        if (!image.Matches(p, m_imageCopy.data()))
            return nullptr;
        m_nPos += nBytes;
        return p;
    }

    // How many items of nBytes each the rest of the file has room for.
    qint64 RoomFor(qint64 nBytes) const { return Remaining() / nBytes; }
    // True when nItems items of at least nMinBytes each can still follow;
    // otherwise the reader fails as truncated.
    bool CanHold(qint64 nItems, qint64 nMinBytes);

    bool Failed() const { return m_nStatus != STATUS_OK; }
    // The device's offset of the next item: the bytes read as items so far.
    qint64 Offset() const { return m_nBlockOffset + m_nPos; }
    Status GetStatus() const { return m_nStatus; }
    QString ErrorString() const { return m_strError; }

private:
    struct TextLength {
        qint64 nChars = 0;
        bool bWide = false;
    };

    // The characters of the text at the read position when it has the form
    // of nearly every text: 16-bit characters with a one-byte length, all of
    // it in the block. -1 for any other form.
    int ShortWideTextChars() const
    {
        if (m_nEnd - m_nPos < 4)
            return -1;
        const auto* p = reinterpret_cast<const uchar*>(m_block.constData() + m_nPos);
        if (p[0] != 0xFF || p[1] != 0xFE || p[2] != 0xFF || p[3] == 0xFF || 4 + 2 * p[3] > m_nEnd - m_nPos)
            return -1;
        return p[3];
    }
    void SkipOtherText();
    TextLength ReadLength();
    TextLength ReadLongLength();
    bool CheckLength(qint64 nStart, uint64_t ulLength, TextLength& length);

    // The next nBytes (at most one block) as one piece, or null after a failure.
    const char* Take(qsizetype nBytes)
    {
        if (m_nEnd - m_nPos < nBytes && !Fill(nBytes))
            return nullptr;
        const char* p = m_block.constData() + m_nPos;
        m_nPos += nBytes;
        return p;
    }
    bool Fill(qsizetype nBytes);
    qint64 Remaining() const { return (m_nEnd - m_nPos) + m_nDeviceLeft; }
    void Fail(Status nStatus, const QString& strMessage);

    QIODevice& m_device;
    QByteArray m_block;
    qsizetype m_nPos = 0;        // next unread byte in m_block
    qsizetype m_nEnd = 0;        // end of the valid bytes in m_block
    qint64 m_nBlockOffset = 0;   // file offset of m_block[0]
    qint64 m_nDeviceLeft = 0;    // bytes not yet taken from the device
    QString m_strText;           // reused, so reading texts does not allocate
    const CKsxImage* m_pImage = nullptr; // the image last taken, and the copy of it that Matches works in
    QByteArray m_imageCopy;
    Status m_nStatus = STATUS_OK;
    QString m_strError;
};
