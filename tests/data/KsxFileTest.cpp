// The setting file format: exact bytes, round trips, the length encodings,
// version and machine checks, and damaged input.
#include "data/CKestrixDoc.h"
#include "data/CKsxReader.h"
#include "data/KsxBytes.h"
#include "data/LoadResult.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <random>

namespace {

using namespace KsxBytes;

// The two outcomes of a load are separate: nStatus tells whether the bytes could be read, nResult
// what the document made of them. The -1 lies below the LOAD_ results, so a result that was not
// set can be told apart.
struct Loaded {
    int nResult = -1;
    CKsxReader::Status nStatus = CKsxReader::STATUS_OK;
    qint64 nUnread = 0;
    CKestrixDoc doc;
};

// Calls LoadDocument directly on a new document, so what OpenFile adds, such as its messages, is
// not involved.
Loaded Load(const QByteArray& bytes, uint32_t ulMachineType = 1)
{
    QBuffer buffer;
    // setData has no effect on an open buffer, so it comes before open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Loaded loaded;
    CKsxReader reader(buffer);
    loaded.nResult = loaded.doc.LoadDocument(reader, ulMachineType);
    loaded.nStatus = reader.GetStatus();
    loaded.nUnread = buffer.bytesAvailable();
    return loaded;
}

// Checks that the bytes to replace are there; otherwise a case would test the unchanged file and
// could pass for nothing. Every occurrence is replaced.
QByteArray Replaced(QByteArray bytes, const QByteArray& before, const QByteArray& after)
{
    EXPECT_TRUE(bytes.contains(before));
    return bytes.replace(before, after);
}

// The count item of the step block.
QByteArray CountItem(int32_t nCount)
{
    return Wide("ExecDataCount") + Int(nCount);
}

TEST(KsxFile, DefaultDocumentIsByteExact)
{
    const QByteArray golden = HexFixture("default_lux.ksx.hex");
    // Stops here when the fixture could not be read, since the offsets below would mean nothing in
    // an empty array.
    ASSERT_EQ(golden.size(), 7154);
    EXPECT_EQ(NewFile(1), golden);

    const qsizetype nSettingStart = golden.indexOf(Wide("### START SETTING DATA ###"));
    const qsizetype nStepStart = golden.indexOf(Wide("### START EXEC DATA ###"));
    // The title takes 4 + 2 * 26 = 56 bytes and the version 4 + 2 * 16 = 36, so the setting block
    // starts at 92. 92 + 6416 + 646 is the 7154 of the whole file; the separate sizes tell which
    // block has changed.
    EXPECT_EQ(nSettingStart, 92);
    EXPECT_EQ(nStepStart - nSettingStart, 6416);
    EXPECT_EQ(golden.size() - nStepStart, 646);
}

// Every stored field set away from its default, port 2 and the list
// entries no edit page reaches included.
CKestrixDoc EveryFieldChanged()
{
    CKestrixDoc doc;
    CSettingData& setting = doc.m_Setting;
    setting.m_ulMachineType = 17;
    setting.m_nHWVersion = -7;
    setting.m_ulPola = 0xFFFFFFFF;
    // Seeds the five value groups with 1, 11, 21, 31 and 41. As the groups hold different numbers,
    // two that change places in the file are noticed.
    int32_t lNext = 1;
    for (CSettingData::VALUE* value :
         {&setting.m_valVolt, &setting.m_valFreq, &setting.m_outOutput.m_aopOutputPort[0].m_valAngle,
          &setting.m_outOutput.m_aopOutputPort[1].m_valAngle, &setting.m_outOutput.m_aopOutputPort[2].m_valAngle}) {
        *value = {lNext % 3, -lNext, lNext + 1, lNext + 2, lNext + 3};
        // The assignment above names just the five leading members and resets the lists, so they
        // have to be filled after it.
        for (int i = 0; i < CSettingData::kListSize; ++i) {
            value->m_abUse[i] = (i + lNext) % 2;
            // Close to the lower end of the range, so a value that loses its sign or upper bits on
            // the way does not come back equal.
            value->m_alValue[i] = INT32_MIN + lNext * 100 + i;
        }
        lNext += 10;
    }
    setting.m_lPalseCount = 2;
    setting.m_lBurstPeriod = 3;
    setting.m_lBurstDura = 4;
    setting.m_outOutput.m_nOutputPort = 2;
    for (int p = 0; p < CSettingData::kPortCount; ++p) {
        CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[p];
        port.m_nDetail = p + 10;
        port.m_nSync = p + 20;
        // The top bit is set, so the masks have to travel as full 32-bit values; port 1 starts
        // with 0x80000003.
        for (int k = 0; k < CSettingData::kInjBitCount; ++k)
            port.m_aulInjBit[k] = 0x80000000u + uint32_t(p * 3 + k);
    }
    setting.m_lTestTime = INT32_MAX;
    // Neither the level nor the ranges are stored. They are changed here so that a round trip can
    // show them staying behind.
    setting.m_nIecLevel = 1;
    setting.m_aRange[CSettingData::RANGE_FREQ].m_nDecimals = 3;
    // Ten steps make the array labels run from [0 / 9] to [9 / 9]. The number fields have
    // different factors, so two that are exchanged are noticed. Many choices are out of range:
    // step 5 has polarity 5 and port 35.
    for (int i = 0; i < 10; ++i) {
        CExecData step;
        step.m_ulMachineType = 17;
        step.m_nPola = i;
        step.m_lVolt = -i;
        step.m_lFreq = i * 3;
        step.m_lBurstPeriod = i * 4;
        step.m_lPulseCount = i * 5;
        step.m_lBurstDura = i * 6;
        step.m_nOutputPort = i * 7;
        step.m_nOutputDetail = i * 8;
        step.m_ulInjLine = 0xFFFFFFF0u + uint32_t(i);
        step.m_nSync = i * 9;
        step.m_lAngle = i * 10;
        step.m_lTestTime = i * 11;
        doc.m_listExecData.push_back(step);
    }
    return doc;
}

TEST(KsxFile, RoundTripKeepsEveryStoredField)
{
    CKestrixDoc doc = EveryFieldChanged();
    const QByteArray bytes = Stored(doc);
    doc.m_listExecData[4].m_nResult = 2;
    doc.m_listExecData[4].m_strComment = "noted";
    EXPECT_TRUE(bytes.contains(Wide("@ EXEC DATA STRUCTURE ARRAY[0 / 9] @")));
    EXPECT_TRUE(bytes.contains(Wide("@ EXEC DATA STRUCTURE ARRAY[9 / 9] @")));

    Loaded loaded = Load(bytes, 17);
    ASSERT_EQ(loaded.nStatus, CKsxReader::STATUS_OK);
    EXPECT_EQ(loaded.nResult, LOAD_OK);
    // After the end marker no byte may be left over.
    EXPECT_EQ(loaded.nUnread, 0);
    // The stored setting with the level and ranges of a fresh one, because loading leaves those
    // two as the new document had them.
    CSettingData expected = doc.m_Setting;
    const CSettingData fresh;
    expected.m_nIecLevel = fresh.m_nIecLevel;
    expected.m_aRange = fresh.m_aRange;
    EXPECT_EQ(loaded.doc.m_Setting, expected);
    // Out-of-range choices are stored as they are and come in corrected.
    CExecList expectedSteps = EveryFieldChanged().m_listExecData;
    // Step 5, for example, is stored with polarity 5 and comes back with 1.
    for (CExecData& step : expectedSteps)
        step.CorrectFields();
    EXPECT_EQ(loaded.doc.m_listExecData, expectedSteps);
}

// Labels are read past, not checked: a step whose labels are not the ones
// the program writes is read item by item, and gets the same values as the
// steps around it, which are taken whole.
TEST(KsxFile, LabelsAreReadPastWhateverTheySay)
{
    const QByteArray original = Stored(EveryFieldChanged());
    // The reference is a load of the unchanged file and not the document itself, because loading
    // corrects the steps.
    const Loaded expected = Load(original, 17);
    ASSERT_EQ(expected.nStatus, CKsxReader::STATUS_OK);
    // [volt] is three characters shorter than [m_lVolt], so the rest of the file moves up by 6
    // bytes; the 8-bit label takes 10 bytes in place of 22. A reader that skipped this step by a
    // fixed size would lose its place.
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"a label of another length", Wide("[m_lVolt]"), Wide("[volt]")},
        {"a label with one character changed", Wide("[m_lAngle]"), Wide("[m_lAnglE]")},
        {"a label in 8-bit characters", Wide("[m_nSync]"), Narrow("[m_nSync]")},
        {"the other step version", Wide("Exec Data Ver.1.0.0.0"), Wide("Exec Data Ver.1.0.1.0")},
    };
    for (const auto& c : cases) {
        QByteArray bytes = original; // the fourth of ten steps changed
        // The search starts at the array label of the fourth step, so the first match lies in that
        // step and the same label in the steps before it is left alone.
        const qsizetype nAt = bytes.indexOf(c.before, bytes.indexOf(Wide("@ EXEC DATA STRUCTURE ARRAY[3 / 9] @")));
        bytes.replace(nAt, c.before.size(), c.after);
        const Loaded loaded = Load(bytes, 17);
        EXPECT_EQ(loaded.nStatus, CKsxReader::STATUS_OK) << c.name;
        EXPECT_EQ(loaded.nResult, LOAD_OK) << c.name;
        EXPECT_EQ(loaded.doc.m_listExecData, expected.doc.m_listExecData) << c.name;
    }
}

TEST(KsxFile, LoadLeavesLevelAndRangesAlone)
{
    // Built by hand because Load uses a new document of its own, which could not show that earlier
    // values stay.
    CKestrixDoc doc;
    doc.m_Setting.m_nIecLevel = 0;
    doc.m_Setting.m_aRange[CSettingData::RANGE_VOLT].m_lMax = 1;
    CKestrixDoc stored;
    stored.OnNewDocument(1, 0);
    QBuffer buffer;
    buffer.setData(Stored(stored));
    buffer.open(QIODevice::ReadOnly);
    CKsxReader reader(buffer);
    ASSERT_EQ(doc.LoadDocument(reader, 1), LOAD_OK);
    EXPECT_EQ(doc.m_Setting.m_nIecLevel, 0);
    EXPECT_EQ(doc.m_Setting.m_aRange[CSettingData::RANGE_VOLT].m_lMax, 1);
}

TEST(KsxFile, EmptyStepBlockKeepsItsFraming)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.m_listExecData.clear();
    const QByteArray bytes = Stored(doc);
    // Both markers and the count are written even without steps, so the block is read the same way
    // as a filled one.
    EXPECT_TRUE(bytes.endsWith(Wide("### START EXEC DATA ###") + CountItem(0) + Wide("### END EXEC DATA ###")));
    Loaded loaded = Load(bytes);
    EXPECT_EQ(loaded.nResult, LOAD_OK);
    EXPECT_EQ(loaded.nStatus, CKsxReader::STATUS_OK);
    EXPECT_TRUE(loaded.doc.m_listExecData.empty());

    // A negative count means no steps and is not an error.
    Loaded negative = Load(Replaced(bytes, CountItem(0), CountItem(-3)));
    EXPECT_EQ(negative.nStatus, CKsxReader::STATUS_OK);
    EXPECT_TRUE(negative.doc.m_listExecData.empty());
}

// The reader takes every length form, 16-bit and 8-bit.
TEST(KsxFile, TextLengthEncodings)
{
    // The size is given because the text contains zero bytes, where a plain C string would end.
    const QByteArray wideAbc("A\0B\0C\0", 6);
    // A length byte below FF is the length itself. FF leads on to a 16-bit length, FFFF there to a
    // 32-bit one and FFFFFFFF there to a 64-bit one, each low byte first. FF FE FF in front marks
    // 16-bit characters, and the length starts anew behind it: FF FE FF, then FF, then 03 00 means
    // three characters in six bytes.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"8-bit, byte length", QByteArray("\x03", 1) + "ABC", "ABC"},
        {"8-bit Latin-1", QByteArray("\x02\xE9\xFF", 3), QStringLiteral(u"\u00E9\u00FF")},
        {"8-bit, word length", QByteArray("\xFF\x03\x00", 3) + "ABC", "ABC"},
        {"8-bit, double word length", QByteArray("\xFF\xFF\xFF\x03\x00\x00\x00", 7) + "ABC", "ABC"},
        {"8-bit, 64-bit length", QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x03\0\0\0\0\0\0\0", 15) + "ABC", "ABC"},
        {"16-bit, byte length", QByteArray("\xFF\xFE\xFF\x03", 4) + wideAbc, "ABC"},
        {"16-bit, word length", QByteArray("\xFF\xFE\xFF\xFF\x03\x00", 6) + wideAbc, "ABC"},
        {"16-bit, double word length", QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\x03\0\0\0", 10) + wideAbc, "ABC"},
        {"16-bit, beyond Latin-1", QByteArray("\xFF\xFE\xFF\x01\xAC\x20", 6), QStringLiteral(u"\u20AC")},
        {"empty", QByteArray(1, '\0'), ""},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        // The 42 behind the text comes out right if the text took exactly its own bytes, not one
        // more or less.
        buffer.setData(c.bytes + Int(42));
        buffer.open(QIODevice::ReadOnly);
        CKsxReader reader(buffer);
        EXPECT_EQ(reader.ReadText(), c.text) << c.name;
        EXPECT_EQ(reader.ReadInt(), 42) << c.name;
        EXPECT_FALSE(reader.Failed()) << c.name;
    }
}

TEST(KsxFile, FileWithEightBitTextsLoads)
{
    const QByteArray original = NewFile(1);
    QByteArray bytes = original;
    // The list mixes texts that are compared, such as the title and versions, with labels that are
    // read past.
    for (const char* text : {"Orvantec KESTRIX Data File", "File Ver.1.0.0.0", "Setting Data Ver.1.0.0.0",
                             "[m_ulMachineType]", "Exec Data Ver.1.0.0.0", "[m_lVolt]"})
        bytes = Replaced(bytes, Wide(text), Narrow(text));
    Loaded loaded = Load(bytes);
    EXPECT_EQ(loaded.nResult, LOAD_OK);
    EXPECT_EQ(loaded.nStatus, CKsxReader::STATUS_OK);
    // Storing again gives the 16-bit texts, so the form of the input leaves no trace in the
    // document.
    EXPECT_EQ(Stored(loaded.doc), original);
}

TEST(KsxFile, AcceptedAndRefusedTexts)
{
    const struct {
        const char* before;
        const char* after;
        int nResult;
    } cases[] = {
        {"Orvantec KESTRIX Data File", "Orvantec KESTRIX Data File ", LOAD_NOT_OUR_FILE},
        {"Orvantec KESTRIX Data File", "orvantec kestrix data file", LOAD_NOT_OUR_FILE},
        {"File Ver.1.0.0.0", "File Ver.7.3.0.0", LOAD_OK},
        {"File Ver.1.0.0.0", "Old File Ver.", LOAD_OK},
        {"File Ver.1.0.0.0", "File Version 1", LOAD_VERSION_ERROR},
        {"File Ver.1.0.0.0", "file ver.1.0.0.0", LOAD_VERSION_ERROR},
        {"Setting Data Ver.1.0.0.0", "Setting Data Ver.1.0.1.0", LOAD_OK},
        {"Setting Data Ver.1.0.0.0", "Setting Data Ver.1.0.5.0", LOAD_OK},
        {"Setting Data Ver.1.0.0.0", "Setting Data Ver.1.0.6.0", LOAD_VERSION_ERROR},
        {"Setting Data Ver.1.0.0.0", "Setting Data Ver.1.0.0", LOAD_VERSION_ERROR},
        {"### START SETTING DATA ###", "anything", LOAD_OK}, // markers are not checked
        {"Exec Data Ver.1.0.0.0", "Exec Data Ver.1.0.1.0", LOAD_OK},
        {"Exec Data Ver.1.0.0.0", "Exec Data Ver.1.0.2.0", LOAD_VERSION_ERROR},
    };
    const QByteArray original = NewFile(1);
    for (const auto& c : cases) {
        Loaded loaded = Load(Replaced(original, Wide(c.before), Wide(c.after)));
        EXPECT_EQ(loaded.nResult, c.nResult) << c.after;
        // A refused title or version is a result and not a read error, so the reader's status
        // stays good.
        EXPECT_EQ(loaded.nStatus, CKsxReader::STATUS_OK) << c.after;
    }
}

TEST(KsxFile, OtherMachineIsRefusedAfterACompleteRead)
{
    Loaded loaded = Load(NewFile(17), 1);
    EXPECT_EQ(loaded.nResult, LOAD_OTHER_MACHINE);
    EXPECT_EQ(loaded.nStatus, CKsxReader::STATUS_OK);
    // The machine is judged after the last byte. The document therefore holds the other machine's
    // steps at this point, and a caller has to go by the result before using them.
    EXPECT_EQ(loaded.nUnread, 0);
    ASSERT_EQ(loaded.doc.m_listExecData.size(), 1u);
    EXPECT_EQ(loaded.doc.m_listExecData[0].m_ulMachineType, 17u);

    // a version error in the steps outranks the machine
    EXPECT_EQ(Load(Replaced(NewFile(17), Wide("Exec Data Ver.1.0.0.0"), Wide("Exec Data Ver.9")), 1).nResult,
              LOAD_VERSION_ERROR);
}

TEST(KsxFile, FileCutAnywhereIsTruncated)
{
    const QByteArray bytes = NewFile(1);
    // Starts with no bytes at all and ends one short of the whole. ASSERT stops at the first wrong
    // cut instead of reporting thousands.
    for (qsizetype nSize = 0; nSize < bytes.size(); ++nSize)
        ASSERT_EQ(Load(bytes.left(nSize)).nStatus, CKsxReader::STATUS_TRUNCATED) << "cut at " << nSize;
}

TEST(KsxFile, ClaimsBeyondTheFileFailAtOnce)
{
    const QByteArray bytes = NewFile(1);
    const QByteArray header = Wide("Orvantec KESTRIX Data File");
    // Most claims replace the title at byte 0. 0x7FFFFFF0 characters exceed both the file and the
    // limit of 512 and count as truncated, so room in the file is judged before that limit;
    // 0x80000000 is refused as a length. FF 01 02 is a 16-bit length of 0x0201 = 513, one above
    // the limit, with all its characters present. The 64-bit length is 2 to the power of 40.
    const struct {
        const char* name;
        QByteArray bytes;
        CKsxReader::Status nStatus;
    } cases[] = {
        {"count of 2 with one step", Replaced(bytes, CountItem(1), CountItem(2)), CKsxReader::STATUS_TRUNCATED},
        {"largest count", Replaced(bytes, CountItem(1), CountItem(INT32_MAX)), CKsxReader::STATUS_TRUNCATED},
        {"text longer than the file",
         Replaced(bytes, header, QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xF0\xFF\xFF\x7F", 10)),
         CKsxReader::STATUS_TRUNCATED},
        {"length beyond 31 bits",
         Replaced(bytes, header, QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 10)),
         CKsxReader::STATUS_FORMAT_ERROR},
        {"text longer than any of the format, in the file",
         Replaced(bytes, header, QByteArray("\xFF\x01\x02", 3) + QByteArray(513, 'x')), CKsxReader::STATUS_FORMAT_ERROR},
        {"64-bit length",
         Replaced(bytes, header, QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\0\1\0\0", 18)),
         CKsxReader::STATUS_FORMAT_ERROR},
    };
    for (const auto& c : cases) {
        Loaded loaded = Load(c.bytes);
        EXPECT_EQ(loaded.nStatus, c.nStatus) << c.name;
        // Even for a count of INT32_MAX the list may not reserve more memory than the input has
        // bytes.
        EXPECT_LE(loaded.doc.m_listExecData.capacity() * sizeof(CExecData), size_t(c.bytes.size())) << c.name;
    }
}

TEST(KsxFile, ErrorNamesTheCauseAndPlace)
{
    QBuffer buffer;
    // 100 bytes end 8 bytes into the text at 92. After its 4-byte prefix 4 bytes are left, while
    // its 26 characters need 52.
    buffer.setData(NewFile(1).left(100));
    buffer.open(QIODevice::ReadOnly);
    CKsxReader reader(buffer);
    CKestrixDoc doc;
    doc.LoadDocument(reader, 1);
    EXPECT_EQ(reader.ErrorString(), "The file is truncated or damaged: the text at byte 92 claims 52 bytes, "
                                    "but the file holds only 4 more.");
    EXPECT_EQ(reader.ReadInt(), 0); // stays failed
}

// Damaged and random input ends in a result or a reader error, never a crash.
TEST(KsxFile, GarbageNeverCrashes)
{
    // The fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const QByteArray original = NewFile(1);
    for (int n = 0; n < 300; ++n) {
        // Each round damages a new copy at up to four places, so damage does not add up.
        QByteArray bytes = original;
        for (int k = 0; k < 4; ++k)
            bytes[random() % bytes.size()] = char(random());
        Loaded damaged = Load(bytes);
        // Ruled out is a load that reads well but leaves the result at -1.
        EXPECT_TRUE(damaged.nStatus != CKsxReader::STATUS_OK || damaged.nResult >= LOAD_OK);
        // Steps that came through a damaged file must still give texts. Codes 0 to 19 include some
        // without a title and one past the table.
        for (const CExecData& step : damaged.doc.m_listExecData) {
            for (int nItem = 0; nItem < 20; ++nItem)
                step.GetItemText(nItem);
        }
        QByteArray noise(int(random() % 2000), Qt::Uninitialized);
        for (char& c : noise)
            c = char(random());
        // Random bytes would have to begin with the exact title to be accepted.
        EXPECT_NE(Load(noise).nResult, LOAD_OK);
    }
}

} // namespace
