/*
 * Lists and edits the registers of people and equipment from the command line. Both commands read
 * the action from the first positional argument and fall through to a usage message when no action
 * fits. Listing goes through Loaded, which only reads; adding and removing go through Edit, which
 * loads the register, applies one change and saves it. Both helpers print the reason of a failure,
 * so the commands only pass on the exit status.
 */
#include "app/cli/RegisterCommands.h"

#include "app/cli/ExitCode.h"
#include "records/EquipmentRegister.h"
#include "records/People.h"

#include <QDate>

namespace {

// Each name is used both to declare the option and to read its value, so the two cannot drift
// apart.
const QString kInitialsOption = QStringLiteral("initials");
const QString kKindOption = QStringLiteral("kind");
const QString kTypeOption = QStringLiteral("type");
const QString kSerialOption = QStringLiteral("serial");
const QString kDueOption = QStringLiteral("due");

// The register loaded, changed by change and saved; the exit status.
template <typename Register, typename Change>
int Edit(QTextStream& err, Change change)
{
    QString strError;
    std::optional<Register> reg = Register::Load(strError);
    if (!reg) {
        err << strError << '\n';
        return EXIT_FILE_ERROR;
    }
    // A refused change returns before Save, so the stored register stays as it was. It counts as a
    // usage error, while failures to load or save are file errors.
    if (!change(*reg, strError)) {
        err << strError << '\n';
        return EXIT_USAGE;
    }
    if (!reg->Save(strError)) {
        err << strError << '\n';
        return EXIT_FILE_ERROR;
    }
    return EXIT_OK;
}

// The message is already printed when this returns nothing; the caller only has to return
// EXIT_FILE_ERROR.
template <typename Register>
std::optional<Register> Loaded(QTextStream& err)
{
    QString strError;
    std::optional<Register> reg = Register::Load(strError);
    if (!reg)
        err << strError << '\n';
    return reg;
}

} // namespace

QList<QCommandLineOption> RegisterCommands::PeopleOptions()
{
    return {{kInitialsOption, QStringLiteral("add: the person's initials (else the first letters of the name)."),
             QStringLiteral("XY")}};
}

int RegisterCommands::People(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    // value() gives an empty text for an argument that is absent, so a bare "people" ends at the
    // usage message. Only the second argument is taken as the name, so a name with spaces has to
    // be quoted in the shell.
    const QString strAction = args.positionalArguments().value(0);
    const QString strName = args.positionalArguments().value(1);
    if (strAction == QLatin1String("list") && strName.isEmpty()) {
        // The leading :: is needed because inside RegisterCommands the plain name People means
        // this function, not the register.
        const std::optional<::People> people = Loaded<::People>(err);
        if (!people)
            return EXIT_FILE_ERROR;
        for (const ::People::Person& person : people->List())
            out << person.strName << '\t' << person.strInitials << '\n';
        return EXIT_OK;
    }
    if (strAction == QLatin1String("add") && !strName.isEmpty())
        return Edit<::People>(err, [&](::People& people, QString& strError) {
            // Without --initials an empty text is passed on, and Add has to deal with it.
            return people.Add(strName, args.value(kInitialsOption), strError);
        });
    if (strAction == QLatin1String("remove") && !strName.isEmpty())
        return Edit<::People>(err, [&](::People& people, QString& strError) { return people.Remove(strName, strError); });
    err << "kestrix-cli people: the actions are list, add NAME and remove NAME\n";
    return EXIT_USAGE;
}

QList<QCommandLineOption> RegisterCommands::EquipmentOptions()
{
    return {
        {kKindOption, QStringLiteral("add: what it is, e.g. CDN, clamp, attenuator."), QStringLiteral("KIND")},
        {kTypeOption, QStringLiteral("add: the maker's type."), QStringLiteral("TYPE")},
        {kSerialOption, QStringLiteral("add: its serial number, which no other item has."), QStringLiteral("SERIAL")},
        {kDueOption, QStringLiteral("add: its calibration due date."), QStringLiteral("YYYY-MM-DD")},
    };
}

int RegisterCommands::Equipment(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    const QString strAction = args.positionalArguments().value(0);
    const QString strSerial = args.positionalArguments().value(1);
    if (strAction == QLatin1String("list") && strSerial.isEmpty()) {
        const std::optional<EquipmentRegister> reg = Loaded<EquipmentRegister>(err);
        if (!reg)
            return EXIT_FILE_ERROR;
        // Taken once, so all items are judged by the same day even if midnight passes during the
        // listing.
        const QDate today = QDate::currentDate();
        // The overdue mark is a fifth column that only overdue items have; other lines end after
        // the due date.
        for (const EquipmentRegister::Item& item : reg->Items())
            out << item.strKind << '\t' << item.strType << '\t' << item.strSerial << '\t'
                << item.due.toString(Qt::ISODate) << (item.IsOverdue(today) ? "\toverdue" : "") << '\n';
        return EXIT_OK;
    }
    // The serial number of a new item comes from --serial; a further positional argument is
    // refused here, unlike for remove, which needs one.
    if (strAction == QLatin1String("add") && strSerial.isEmpty())
        return Edit<EquipmentRegister>(err, [&](EquipmentRegister& reg, QString& strError) {
            // The braces fill the item by position. Kind, type and serial are all texts, so
            // swapping two of them would compile and store them in the wrong fields.
            return reg.Add({args.value(kKindOption), args.value(kTypeOption), args.value(kSerialOption),
                            EquipmentRegister::DateFromText(args.value(kDueOption))},
                           strError);
        });
    if (strAction == QLatin1String("remove") && !strSerial.isEmpty())
        return Edit<EquipmentRegister>(
            err, [&](EquipmentRegister& reg, QString& strError) { return reg.Remove(strSerial, strError); });
    err << "kestrix-cli equipment: the actions are list, add and remove SERIAL\n";
    return EXIT_USAGE;
}
