// The lab's registers and the sealed record from the command line: people
// and equipment kept for both programs, bad input refused with nothing
// written, a run refused with overdue equipment, and a kept run verified,
// amended with who and why, and approved by another person.
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/RunRecord.h"
#include "support/CliRun.h"
#include "support/FileEdit.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test runs the real command-line program and reads its exit code and output. The fixture
// shares the registers and journals with it through the folders named by the environment, so
// nothing passes between them in memory.
class AuditCommandsTest : public ::testing::Test
{
protected:
    AuditCommandsTest()
    {
        // Registers left by an earlier test would turn a first "add" into a duplicate. Journals
        // are kept in another folder and are not cleared here, so tests refer to a run by the name
        // KeptRun() returns.
        QDir(ConfigFolder()).removeRecursively();
        m_doc.OnNewDocument(1, 0);
        EXPECT_TRUE(m_doc.SaveFile(SettingFile()).Ok());
        // Comes after the save, and before any KeptRun() builds its record from this document.
        m_doc.MakeExecList();
    }

    QString SettingFile() const { return m_dir.filePath("setting.ksx"); }
    // The registers lie under the configuration folder and the journals under the data folder,
    // both read from the same environment that the commands inherit.
    static QString ConfigFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Orvantec/KESTRIX"; }
    static QString JournalFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Orvantec/KESTRIX/journal"; }

    // A run of one step, ended, performed by Ann Smith; its name.
    QString KeptRun(PerformanceCriteria::Criterion nCriterion = PerformanceCriteria::Criterion::None)
    {
        CTestProperty header;
        RunRecord record(m_doc, header);
        record.SetCriterion(nCriterion);
        // The journal is opened before the operator and the step are reported, so that those
        // events reach its file.
        EXPECT_TRUE(record.StartJournal(JournalFolder()));
        // This name matters to the approval tests: the person who performed the run may not
        // approve it.
        record.SetOperator("Ann Smith");
        // Steps count from 0 here and from 1 on the command line, so this is the step that "--step
        // 1" judges.
        record.StepStarted(0);
        record.StepEnded(0);
        record.End("closed");
        // The name is both the argument the journal commands take and the file's base name, with
        // ".journal" added.
        return record.Name();
    }

    // A file that cannot be opened reads as no bytes.
    static QByteArray FileBytes(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A date relative to the current day, in the YYYY-MM-DD form the register takes: -1 is
    // yesterday and so overdue, 30 is still to come. Fixed dates would change their meaning as
    // time passes.
    static QString Today(int nDays) { return QDate::currentDate().addDays(nDays).toString(Qt::ISODate); }

    QTemporaryDir m_dir;
    CKestrixDoc m_doc;
};

TEST_F(AuditCommandsTest, PeopleAreAddedListedAndRemoved)
{
    EXPECT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);
    // Without --initials they are taken from the name, as "AS" above; given ones are kept as
    // typed, even with a digit.
    EXPECT_EQ(Cli({"people", "add", "Bob Jones", "--initials", "BJ2"}).nExit, 0);
    EXPECT_EQ(Cli({"people", "list"}).strOut, "Ann Smith\tAS\nBob Jones\tBJ2\n");

    // Names are compared without regard to case, and the message shows the spelling already
    // stored, not the one typed.
    const CliRun duplicate = Cli({"people", "add", "ann smith"});
    EXPECT_EQ(duplicate.nExit, 5);
    EXPECT_EQ(duplicate.strErr, "Ann Smith is already in the list of people.\n");
    // Removing someone who is not listed is an error, not a silent success.
    EXPECT_EQ(Cli({"people", "remove", "Nobody"}).nExit, 5);
    EXPECT_EQ(Cli({"people", "remove", "Ann Smith"}).nExit, 0);
    EXPECT_EQ(Cli({"people", "list"}).strOut, "Bob Jones\tBJ2\n");

    // A damaged register is refused whole, never written over.
    QFile file(ConfigFolder() + "/people.json");
    // The text written below stops after "items":, so it is not complete JSON. The file is closed
    // before the command runs, because until then the bytes may sit in this process's buffer.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"format\":\"kestrix-people\",\"version\":1,\"items\":");
    file.close();
    const CliRun damaged = Cli({"people", "add", "Cy Young"});
    // Exit code 6 marks a register that cannot be read or written; 5, above, marks input that is
    // refused while the register is sound.
    EXPECT_EQ(damaged.nExit, 6);
    EXPECT_TRUE(damaged.strErr.contains("is damaged or not a register of kestrix-people")) << damaged.strErr.toStdString();
}

TEST_F(AuditCommandsTest, EquipmentIsRegisteredAndBadInputWritesNothing)
{
    // An item already past its due date may be registered. The date is judged later, when the item
    // is listed or used for a run.
    EXPECT_EQ(Cli({"equipment", "add", "--kind", "clamp", "--type", "KCC 1", "--serial", "C-17", "--due", Today(-1)}).nExit,
              0);
    // Arguments that follow "equipment add", and the whole error text expected for them.
    struct Case {
        QStringList args;
        const char* szTold;
    };
    // In turn: a serial already registered, though kind and type differ; a date of the right shape
    // with month 13; a date in another notation; and no --type at all.
    const Case cases[] = {
        {{"--kind", "CDN", "--type", "K3", "--serial", "C-17", "--due", Today(30)},
         "The serial number C-17 is already in the equipment register.\n"},
        {{"--kind", "CDN", "--type", "K3", "--serial", "N-1", "--due", "2027-13-01"},
         "The calibration due date is a date as YYYY-MM-DD.\n"},
        {{"--kind", "CDN", "--type", "K3", "--serial", "N-1", "--due", "1.1.2027"},
         "The calibration due date is a date as YYYY-MM-DD.\n"},
        {{"--kind", "CDN", "--serial", "N-1", "--due", Today(30)},
         "An item of equipment needs its kind, type and serial number.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(QStringList{"equipment", "add"} + c.args);
        EXPECT_EQ(run.nExit, 5) << c.szTold;
        EXPECT_EQ(run.strErr, c.szTold);
    }
    // One line is listed, the item added first, so none of the refused ones was kept.
    EXPECT_EQ(Cli({"equipment", "list"}).strOut, "clamp\tKCC 1\tC-17\t" + Today(-1) + "\toverdue\n");

    // A run with it is refused before anything else, unless told to go on.
    const CliRun refused = Cli({"run", "--equipment", "C-17", "--yes", SettingFile()});
    // The refusal tells which item is overdue and names the option that lets the run go on. A
    // serial that is not registered, as X-9 below, gives the same exit code.
    EXPECT_EQ(refused.nExit, 5);
    EXPECT_TRUE(refused.strErr.contains("The clamp KCC 1 (serial C-17, calibration due " + Today(-1)
                                        + ") is past its calibration due date; --allow-overdue"))
        << refused.strErr.toStdString();
    EXPECT_EQ(Cli({"run", "--equipment", "X-9", "--yes", SettingFile()}).nExit, 5);

    EXPECT_EQ(Cli({"equipment", "remove", "C-17"}).nExit, 0);
    // The second removal finds nothing left to remove.
    EXPECT_EQ(Cli({"equipment", "remove", "C-17"}).nExit, 5);
}

// A register that cannot be written whole (a file-size limit stands for a
// full disk) fails the command and keeps the register it had.
TEST_F(AuditCommandsTest, ARegisterThatCannotBeWrittenIsKeptAsItWas)
{
    // Each register gets one good item first, so that a failed write has something to lose.
    ASSERT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);
    ASSERT_EQ(Cli({"equipment", "add", "--kind", "clamp", "--type", "KCC 1", "--serial", "C-17", "--due", Today(30)}).nExit,
              0);
    for (const QString& strRegister : {QString("people.json"), QString("equipment.json")}) {
        const QByteArray before = FileBytes(ConfigFolder() + '/' + strRegister);
        const QStringList args = strRegister == "people.json"
                                     ? QStringList{"people", "add", "Bob Jones"}
                                     : QStringList{"equipment", "add", "--kind", "CDN", "--type", "K3", "--serial", "N-1",
                                                   "--due", Today(30)};
        // With a limit of 0 bytes not even the first byte can be written, and the system's "File
        // too large" reaches the error text.
        const CliRun full = Cli(args, FileSizeLimit(0));
        EXPECT_EQ(full.nExit, 6) << strRegister.toStdString();
        EXPECT_TRUE(full.strErr.contains(strRegister + ": File too large")) << full.strErr.toStdString();
        // Byte for byte the same: a register truncated or half written before the failure would
        // show here.
        EXPECT_EQ(FileBytes(ConfigFolder() + '/' + strRegister), before) << strRegister.toStdString();
    }
    EXPECT_EQ(Cli({"people", "list"}).strOut, "Ann Smith\tAS\n");
}

// A register holding anything it cannot read is refused whole, by every
// action, and never rewritten without it.
TEST_F(AuditCommandsTest, ARegisterWithABadItemIsRefusedWholeAndLeftAsItIs)
{
    // One damaged register: the file it goes in, its bytes, an "add" that would be valid on a
    // sound register, and the part of the message that names the damage.
    struct Case {
        const char* szFile;
        QByteArray bytes;
        QStringList add;
        const char* szTold;
    };
    // A good item, placed before or after the bad one. It shows that the message counts items from
    // 1 and names the right one, and that a good neighbour does not save the register.
    const QByteArray ann = R"({"name": "Ann Smith", "initials": "AS"})";
    const QByteArray clamp = R"({"kind": "clamp", "type": "KCC 1", "serial": "C-17", "due": "2030-01-01"})";
    const QStringList addPerson{"people", "add", "Bob Jones"};
    const QStringList addItem{"equipment", "add", "--kind", "CDN", "--type", "K3", "--serial", "N-1", "--due", Today(30)};
    const Case cases[] = {
        {"people.json", R"({"format": "kestrix-people", "version": 1, "items": [)" + ann + ", 7]}", addPerson,
         "is damaged: its item 2 has no name."},
        {"people.json", R"({"format": "kestrix-people", "version": 1, "items": [)" + ann + R"(, {"name": ["B"]}]})",
         addPerson, "is damaged: its item 2 has no name."},
        {"people.json", R"({"format": "kestrix-people", "version": 2, "items": [)" + ann + "]}", addPerson,
         "is of a newer version (2) than this program reads (1)."},
        {"equipment.json", R"({"format": "kestrix-equipment", "version": 1, "items": [)" + clamp
                               + R"(, {"kind": "CDN", "type": "K3", "serial": "N-2", "due": "2099-13-45"}]})",
         addItem, "is damaged: its item 2 has no calibration due date as YYYY-MM-DD."},
        {"equipment.json", R"({"format": "kestrix-equipment", "version": 1, "items": [{"kind": "CDN", "type": "K3", "serial": 12, "due": "2030-01-01"}, )"
                               + clamp + "]}",
         addItem, "is damaged: its item 1 has no serial."},
        {"equipment.json", R"({"format": "kestrix-equipment", "version": 1, "items": [)" + clamp
                               + R"(, {"kind": "CDN", "type": "K3", "serial": "N-\n2", "due": "2030-01-01"}]})",
         addItem, "is damaged: its item 2 serial holds the character U+000A (line feed)."},
        {"people.json", R"x({"format": "kestrix-people", "version": 1, "items": [{"name": "evil\u202e(1h)"}]})x", addPerson,
         "is damaged: its item 1 name holds the character U+202E (right-to-left override)."},
    };
    for (const Case& c : cases) {
        const QString strPath = ConfigFolder() + '/' + c.szFile;
        // The constructor removed this folder, and opening a file does not create it.
        QDir().mkpath(ConfigFolder());
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // The part before the first dot is also the command's name: "people.json" gives "people".
        const QString strKind = QString(c.szFile).section('.', 0, 0);
        // Reading and adding have to refuse alike. If "list" printed the items it could read, the
        // damage could go unnoticed.
        for (const QStringList& args : {QStringList{strKind, "list"}, c.add}) {
            const CliRun run = Cli(args);
            EXPECT_EQ(run.nExit, 6) << c.szTold << ' ' << args.join(' ').toStdString();
            EXPECT_TRUE(run.strErr.contains(c.szTold)) << run.strErr.toStdString();
            EXPECT_TRUE(run.strOut.isEmpty()) << run.strOut.toStdString();
        }
        // Checked after both commands, so neither of them rewrote the register.
        EXPECT_EQ(FileBytes(strPath), c.bytes) << c.szTold;
        // The next case may use the other register and should not find this one still damaged
        // beside it.
        QFile::remove(strPath);
    }
}

// Refused where typed, the character named, and nothing kept.
TEST_F(AuditCommandsTest, ANameOrSerialHoldingAControlOrOverrideCharacterIsRefused)
{
    // Here \n is a real line feed in the argument, where the register cases above use the JSON
    // escape. Printed in a list, it would split one item over two lines.
    const CliRun serial = Cli({"equipment", "add", "--kind", "CDN", "--type", "K3", "--serial", "N-1\nN-2", "--due", Today(30)});
    EXPECT_EQ(serial.nExit, 5); // bad usage
    EXPECT_TRUE(serial.strErr.contains("--serial holds the character U+000A (line feed)")) << serial.strErr.toStdString();
    const CliRun name = Cli({"people", "add", QString::fromUtf16(u"Ann\u202E Smith")});
    // Only a failure is required here, not a particular code; the message below is what identifies
    // the reason.
    EXPECT_NE(name.nExit, 0);
    EXPECT_TRUE(name.strErr.contains("The name holds the character U+202E (right-to-left override).")) << name.strErr.toStdString();
    // Neither register was written, and listing one that does not exist prints nothing.
    EXPECT_EQ(Cli({"equipment", "list"}).strOut, "");
    EXPECT_EQ(Cli({"people", "list"}).strOut, "");
    // The test never makes none.ksx, so a message about --customer shows that the option's text is
    // checked before the setting is opened.
    const CliRun header = Cli({"report", "--customer", QString::fromUtf16(u"Acme\u202E(1h)"), "--out", "r.xlsx", "none.ksx"});
    EXPECT_EQ(header.nExit, 5); // bad usage
    EXPECT_TRUE(header.strErr.contains("--customer holds the character U+202E (right-to-left override)")) << header.strErr.toStdString();
    // The forbidden character stands in the reason after "customer=", so that part of the option
    // is checked too.
    const CliRun reason = Cli({"report", "--na", "customer=none\tgiven", "--out", "r.xlsx", "none.ksx"});
    EXPECT_EQ(reason.nExit, 5); // bad usage
    EXPECT_TRUE(reason.strErr.contains("--na holds the character U+0009 (tab)")) << reason.strErr.toStdString();
}

TEST_F(AuditCommandsTest, AKeptRunIsVerifiedAmendedAndApproved)
{
    // Both people have to be registered, since a name given with --by is looked up in the
    // register.
    ASSERT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);
    ASSERT_EQ(Cli({"people", "add", "Bob Jones"}).nExit, 0);
    const QString strRun = KeptRun();
    const CliRun verified = Cli({"journal", "verify", strRun});
    ASSERT_EQ(verified.nExit, 0) << verified.strErr.toStdString();
    // The seal is the second line of the output. value(1) gives an empty string when there is no
    // such line, so the size check below fails instead of the test crashing.
    const QString strSeal = verified.strOut.split('\n').value(1);
    EXPECT_EQ(strSeal.size(), 64);
    EXPECT_EQ(Cli({"journal", "verify", strRun, "--seal", strSeal}).nExit, 0);

    // Refused, nothing written.
    EXPECT_EQ(Cli({"journal", "approve", strRun, "--by", "Ann Smith"}).nExit, 14); // the operator
    EXPECT_EQ(Cli({"journal", "approve", strRun, "--by", "Nobody"}).nExit, 5);
    EXPECT_EQ(Cli({"judge", strRun, "--step", "1", "--result", "FAIL", "--by", "Nobody"}).nExit, 5);
    // The seal taken before still matches, so none of the three refused commands added a record.
    EXPECT_EQ(Cli({"journal", "verify", strRun, "--seal", strSeal}).nExit, 0);

    // Initials serve as well as the full name; the answer below gives the name they stand for.
    const CliRun approved = Cli({"journal", "approve", strRun, "--by", "BJ"});
    ASSERT_EQ(approved.nExit, 0) << approved.strErr.toStdString();
    // The approval prints the same seal that "verify" gave before it.
    EXPECT_TRUE(approved.strOut.startsWith("The run " + strRun + " is approved by Bob Jones.\n" + strSeal));
    // Released: a change needs who and why.
    EXPECT_EQ(Cli({"judge", strRun, "--step", "1", "--result", "FAIL", "--by", "Bob Jones"}).nExit, 5);
    // The command before this lacks --reason, this one lacks --by. Each is refused, so both are
    // needed once the run is approved.
    EXPECT_EQ(Cli({"judge", strRun, "--step", "1", "--result", "FAIL", "--reason", "why"}).nExit, 5);

    const CliRun amended =
        Cli({"judge", strRun, "--step", "1", "--result", "FAIL", "--by", "Bob Jones", "--reason", "log reviewed"});
    ASSERT_EQ(amended.nExit, 0) << amended.strErr.toStdString();
    // The amendment is accepted, but the approval given before it no longer counts.
    EXPECT_TRUE(Cli({"journal", "list"}).strOut.contains("approval void: amended after approval"));
    // The issued report's seal no longer matches: the amendment came after it.
    const CliRun stale = Cli({"journal", "verify", strRun, "--seal", strSeal});
    // A seal covers the journal as it was when taken, so a later record makes it stale. Without
    // --seal, below, the same journal still verifies: an amendment is a proper record, not damage.
    EXPECT_EQ(stale.nExit, 14);
    EXPECT_TRUE(stale.strErr.contains("was appended after the seal")) << stale.strErr.toStdString();
    EXPECT_EQ(Cli({"journal", "verify", strRun}).nExit, 0);

    // A byte changed is named.
    ReplaceInFile(JournalFolder() + "/" + strRun + ".journal", "\"result\":\"PASS\"", "\"result\":\"FAIL\"");
    // The replacement has the same length, so the file keeps its size and line structure and just
    // the content differs. The message has to say which record fails.
    const CliRun tampered = Cli({"journal", "verify", strRun});
    EXPECT_EQ(tampered.nExit, 14);
    EXPECT_TRUE(tampered.strErr.contains("does not verify: record ")) << tampered.strErr.toStdString();
}

// A judgement that changes nothing is not recorded, so it cannot break the seal.
TEST_F(AuditCommandsTest, AJudgementThatChangesNothingWritesNothing)
{
    ASSERT_EQ(Cli({"people", "add", "Bob Jones"}).nExit, 0);
    const QString strRun = KeptRun(PerformanceCriteria::Criterion::B); // step 1 observed "a"
    const QString strJournal = JournalFolder() + "/" + strRun + ".journal";
    // Taken after the run has ended, so any difference later can come only from the judgements.
    const QByteArray before = FileBytes(strJournal);
    // Each repeats what the step already holds: the class observed during the run, the result
    // PASS, and an empty comment. The first gives who and why as well, which does not make it a
    // change.
    for (const QStringList& same : {QStringList{"--class", "a", "--by", "Bob Jones", "--reason", "x"},
                                    QStringList{"--result", "PASS"}, QStringList{"--comment", ""}}) {
        const CliRun judged = Cli(QStringList{"judge", strRun, "--step", "1"} + same);
        // Refused as bad input instead of passing silently, so a caller knows that nothing was
        // recorded.
        EXPECT_EQ(judged.nExit, 5) << same.join(' ').toStdString();
        EXPECT_TRUE(judged.strErr.contains("nothing to record")) << judged.strErr.toStdString();
    }
    EXPECT_EQ(FileBytes(strJournal), before);
    EXPECT_EQ(Cli({"journal", "verify", strRun}).nExit, 0);
}

// Until the run is released a person's judgement needs no reason; after it,
// a change is an amendment with who and why, and voids the approval.
TEST_F(AuditCommandsTest, AFinishedRunIsJudgedFreelyUntilReleased)
{
    ASSERT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);
    ASSERT_EQ(Cli({"people", "add", "Bob Jones"}).nExit, 0);
    const QString strRun = KeptRun();
    // Neither --by nor --reason is given, and that is enough while the run is not yet approved.
    const CliRun judged = Cli({"judge", strRun, "--step", "1", "--class", "c", "--effect", "EUT rebooted", "--duration", "12"});
    ASSERT_EQ(judged.nExit, 0) << judged.strErr.toStdString();
    // A person may be left out at this stage, but one who is named has to be in the register.
    EXPECT_EQ(Cli({"judge", strRun, "--step", "1", "--comment", "seen", "--by", "Nobody"}).nExit, 5);
    EXPECT_EQ(Cli({"journal", "verify", strRun}).nExit, 0);

    // From here on the run is released. The next command has the form that was accepted before and
    // is now refused.
    ASSERT_EQ(Cli({"journal", "approve", strRun, "--by", "Bob Jones"}).nExit, 0);
    EXPECT_EQ(Cli({"judge", strRun, "--step", "1", "--comment", "late"}).nExit, 5);
    // The operator, who may not approve the run, may still amend it.
    const CliRun amended = Cli({"judge", strRun, "--step", "1", "--comment", "late", "--by", "Ann Smith", "--reason", "log"});
    ASSERT_EQ(amended.nExit, 0) << amended.strErr.toStdString();
    EXPECT_EQ(Cli({"journal", "verify", strRun}).nExit, 0);
    EXPECT_TRUE(Cli({"journal", "list"}).strOut.contains("approval void: amended after approval"));
}

// A sequence set back (by hand, or a restored backup) never issues a number
// that a kept journal records.
TEST_F(AuditCommandsTest, ANumberRecordedInAJournalIsNeverIssuedAgain)
{
    const QString strRun = KeptRun();
    // The details the report is given on the command line; the prefix comes before a number of
    // four digits, as in NEL-2026-0001.
    const QStringList header{"--company", "Lab", "--address", "1 Road", "--customer", "Maker", "--model", "M",
                             "--serial", "S", "--edition", "2012", "--prefix", "NEL-2026-"};
    // Each report takes the next number, and the number goes into the run's own journal, which is
    // what the end of this test reads. The same run may be reported more than once.
    const auto issue = [&](const QString& strName) {
        const CliRun run = Cli(QStringList{"report", "--journal", strRun, "--pdf", m_dir.filePath(strName)} + header);
        EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    };
    issue("first.pdf");
    issue("second.pdf");
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the next command sees the change. With the last number set back from 2 to 1, counting on
    // would give 2 again; the journal already records 2, so the third report has to get 3.
    QSettings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Orvantec/KESTRIX.conf", QSettings::IniFormat)
        .setValue("Report Numbers/last", 1);
    issue("third.pdf");
    QStringList numbers;
    QFile journal(JournalFolder() + "/" + strRun + ".journal");
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    // The journal holds one JSON record to a line. Of a report-issued line, the text after
    // "number":" up to the next quote is kept, for example NEL-2026-0002.
    for (const QByteArray& line : journal.readAll().split('\n')) {
        if (line.contains("\"event\":\"report-issued\""))
            numbers << QString::fromUtf8(line).section("\"number\":\"", 1).section('"', 0, 0);
    }
    // In the order issued, with no number used twice and none left out.
    EXPECT_EQ(numbers, QStringList({"NEL-2026-0001", "NEL-2026-0002", "NEL-2026-0003"}));
}

} // namespace
