// The configuration file: place, layout, read-only between writes, and what
// a missing, damaged or unreachable file does.
#include "app/IniFile.h"
#include "support/QtPrinters.h"
#include "support/SpecialFiles.h"
#include "support/UserProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>

namespace {

const QString kMachine = QString::fromLatin1(kIniSectionMachineType);
const QString kMachineKey = QString::fromLatin1(kIniKeyMachineType);
const QString kChild = QString::fromLatin1(kIniSectionMdiChild);
const QString kChildKey = QString::fromLatin1(kIniKeyMdiChildMaximize);

// Gives an empty array for a file that can't be opened as well as for an empty one; a test that
// must tell them apart has to check for existence itself.
QByteArray FileBytes()
{
    QFile file(IniFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteRawFile(const QByteArray& bytes)
{
    QDir().mkpath(IniFolderPath());
    // IniWriteString() leaves the file read-only, so opening it for writing could fail without
    // this. When there is no file yet the call merely fails, and its result is not used.
    QFile::setPermissions(IniFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    QFile file(IniFilePath());
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class IniFileTest : public testing::Test
{
protected:
    void SetUp() override { UseFreshUserProfile(); }
};

TEST_F(IniFileTest, FirstReadMakesTheFoldersAndGivesTheDefault)
{
    EXPECT_TRUE(IniFilePath().endsWith("/Orvantec/KESTRIX/KESTRIX.ini"));
    // Holds only because the profile is fresh, and proves that the folder found below was made by
    // the read.
    ASSERT_FALSE(QFileInfo::exists(IniFolderPath()));
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "1");
    EXPECT_TRUE(QFileInfo(IniFolderPath()).isDir());
    // Reading makes the folder but not the file: a default that was handed out is not written
    // down.
    EXPECT_FALSE(QFileInfo::exists(IniFilePath()));
}

TEST_F(IniFileTest, WritesKeepSectionOrderAndTheFileReadOnlyBetweenWrites)
{
    IniWriteString(kMachine, kMachineKey, "17");
    IniWriteString(kChild, kChildKey, "RESTORE");
    // The mode bits; WriteUser would say what this (possibly root) user may do.
    EXPECT_EQ(QFileInfo(IniFilePath()).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Writes to a file that the check above found read-only, so the write has to lift that state
    // itself. The value is replaced where it stands, without a second line for the key.
    IniWriteString(kChild, kChildKey, "MAXIMIZE");
    EXPECT_EQ(FileBytes(), "[INI_SECTION_MACHINE_TYPE]\nINI_KEY_MACHINE_TYPE=17\n"
                           "[INI_SECTION_MDICHILD_X]\nINI_KEY_MDICHILD_MAXIMIZE=MAXIMIZE\n");
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "17");
    EXPECT_EQ(IniReadString(kChild, kChildKey, {}), "MAXIMIZE");
    EXPECT_EQ(IniReadString(kChild, "OTHER_KEY", "x"), "x");
}

TEST_F(IniFileTest, ReadsNamesWithoutRegardToCaseAndCutsLongValues)
{
    // Lower-case names, blanks around the name and value, and quotes must all be accepted; the
    // value comes back as 17 without its quotes.
    WriteRawFile("; comment\n[ini_section_machine_type]\n  ini_key_machine_type =  \"17\" \n"
                 "[INI_SECTION_MDICHILD_X]\nINI_KEY_MDICHILD_MAXIMIZE=" + QByteArray(600, 'M') + "\n");
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "17");
    // Of the 600 characters stored, 519 are returned; a longer value is cut and not refused.
    EXPECT_EQ(IniReadString(kChild, kChildKey, {}).size(), 519);
}

TEST_F(IniFileTest, WritingKeepsOtherLinesOfTheFile)
{
    WriteRawFile("[INI_SECTION_MACHINE_TYPE]\nINI_KEY_MACHINE_TYPE=1\nOTHER=keep\n\n[MORE]\nA=B\n");
    IniWriteString(kMachine, kMachineKey, "17");
    // A new key goes below the last key of its section, ahead of the blank line, and so doesn't
    // slip into [MORE].
    IniWriteString(kMachine, "NEW_KEY", "n");
    EXPECT_EQ(FileBytes(), "[INI_SECTION_MACHINE_TYPE]\nINI_KEY_MACHINE_TYPE=17\nOTHER=keep\nNEW_KEY=n\n\n[MORE]\nA=B\n");
}

TEST_F(IniFileTest, DamagedFileReadsAsDefaultsAndTakesNewValues)
{
    QByteArray garbage;
    // 37 is odd, so each run of 256 steps yields every byte value once, and 4096 bytes hold 16
    // such runs. The damage includes zero bytes, line ends and brackets, yet is the same on every
    // run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 37) % 256));
    WriteRawFile(garbage);
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "1");
    // The new value must be found again although the damaged bytes were there before it.
    IniWriteString(kMachine, kMachineKey, "17");
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "17");
}

// Never waited on, never read as a device, never replaced.
TEST_F(IniFileTest, AConfigurationFileThatIsNotARegularFileGivesTheDefaultsAndStays)
{
    // Nothing has read the configuration yet, so the folder has to be made before anything can be
    // placed in it.
    QDir().mkpath(IniFolderPath());
    const QString strPath = IniFilePath();
    const struct {
        const char* kind;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { MakeFifo(strPath); }},
        {"socket", [&] { MakeSocket(strPath); }},
        {"link to /dev/zero", [&] { QFile::link("/dev/zero", strPath); }},
        {"link to /dev/urandom", [&] { QFile::link("/dev/urandom", strPath); }},
        {"link to /proc/self/mem", [&] { QFile::link("/proc/self/mem", strPath); }},
    };
    for (const auto& c : cases) {
        c.make();
        const mode_t nType = FileType(strPath);
        // Shows that the special file was really made; otherwise the checks below would pass on a
        // path with nothing there.
        ASSERT_NE(nType, 0u) << c.kind;
        EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "1") << c.kind;
        // The result is not looked at; what counts is that the call returns and that the type at
        // the path is unchanged afterwards.
        IniWriteString(kMachine, kMachineKey, "17");
        EXPECT_EQ(FileType(strPath), nType) << c.kind;
        // Frees the path for the next case. For a link this removes the link itself, not its
        // target.
        QFile::remove(strPath);
    }
}

TEST_F(IniFileTest, OnlyTheStartOfAHugeFileIsRead)
{
    // The filler is 9 bytes repeated 100000 times, so the second section starts some 900000 bytes
    // in while the first stands at the very beginning.
    WriteRawFile("[INI_SECTION_MACHINE_TYPE]\nINI_KEY_MACHINE_TYPE=17\n" + QByteArray("; filler\n").repeated(100000)
                 + "[INI_SECTION_MDICHILD_X]\nINI_KEY_MDICHILD_MAXIMIZE=MAXIMIZE\n");
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "17");
    EXPECT_EQ(IniReadString(kChild, kChildKey, "(none)"), "(none)"); // beyond what is read
}

TEST_F(IniFileTest, AFileWhereTheFolderShouldBeLeavesReadsAtTheDefaultAndWritesWithoutEffect)
{
    // The configuration folder lies two levels deep; this is the upper one, and only what is above
    // it is created, so that a file can take its place.
    const QString strOrvantec = QFileInfo(IniFolderPath()).path();
    QDir().mkpath(QFileInfo(strOrvantec).path());
    QFile blocker(strOrvantec);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(CreateFolderPath(IniFolderPath()));
    IniWriteString(kMachine, kMachineKey, "17");
    EXPECT_EQ(IniReadString(kMachine, kMachineKey, "1"), "1");
    // The failed attempts must not have removed or replaced the file that stands in the way.
    EXPECT_TRUE(QFileInfo(strOrvantec).isFile());
}

} // namespace
