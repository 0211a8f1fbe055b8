/*
 * Keeps the register of people as a list in memory that Load fills from a JSON file and Save
 * writes back whole. Add and Remove change only the list, so a change lasts only once Save has
 * succeeded. Names are unique whatever their case; initials need not be.
 */
#include "records/People.h"

#include "data/TypedText.h"
#include "records/RegisterFile.h"

#include <QJsonObject>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kPeopleFormat = QStringLiteral("kestrix-people");
const QString kPersonName = QStringLiteral("name");
const QString kPersonInitials = QStringLiteral("initials");

// Initials made of the first letter of each part of a name.
QString InitialsOf(const QString& strName)
{
    // "lab night shift" gives "LNS"; skipping empty parts keeps front() from being called on an
    // empty string when spaces are doubled.
    QString strInitials;
    for (const QString& strPart : strName.split(u' ', Qt::SkipEmptyParts))
        strInitials += strPart.front().toUpper();
    return strInitials;
}

// RegisterFile::Load is given this as its check of the items; an empty result means the item is
// fine. The name must not be blank, while the initials need only be a string, which may be empty.
QString PersonProblem(const QJsonValue& item)
{
    if (QString strProblem = RegisterFile::BlankText(item, kPersonName); !strProblem.isEmpty())
        return strProblem;
    return item[kPersonInitials].isString() ? QString() : QStringLiteral("has no initials");
}

} // namespace

QString People::FilePath()
{
    return RegisterFile::Folder() + QStringLiteral("/people.json");
}

std::optional<People> People::Load(QString& strError)
{
    const std::optional<QJsonArray> items = RegisterFile::Load(FilePath(), kPeopleFormat, PersonProblem, strError);
    if (!items)
        return std::nullopt;
    People people;
    for (const QJsonValue& value : *items) {
        const QJsonObject item = value.toObject();
        people.m_people.append({item.value(kPersonName).toString().trimmed(), item.value(kPersonInitials).toString()});
    }
    return people;
}

bool People::Save(QString& strError) const
{
    QJsonArray items;
    for (const Person& person : m_people)
        items.append(QJsonObject{{kPersonName, person.strName}, {kPersonInitials, person.strInitials}});
    return RegisterFile::Save(FilePath(), kPeopleFormat, items, strError);
}

// The pointer leads into m_people, so it must not be kept across an Add or Remove.
const People::Person* People::Find(const QString& strNameOrInitials) const
{
    const QString strWanted = strNameOrInitials.trimmed();
    // Without this, blank input would match a person whose initials are empty.
    if (strWanted.isEmpty())
        return nullptr;
    // All names are tried before any initials, so a full name wins over someone listed earlier who
    // has the same text as initials. Where initials are shared, the first person listed is found.
    for (const Person& person : m_people) {
        if (person.strName.compare(strWanted, Qt::CaseInsensitive) == 0)
            return &person;
    }
    for (const Person& person : m_people) {
        if (person.strInitials.compare(strWanted, Qt::CaseInsensitive) == 0)
            return &person;
    }
    return nullptr;
}

bool People::Add(const QString& strName, const QString& strInitials, QString& strError)
{
    // The assignment also clears an old reason, so strError is empty after a successful Add.
    strError = TypedText::FieldProblem(QStringLiteral("The name"), strName);
    if (strError.isEmpty())
        strError = TypedText::FieldProblem(QStringLiteral("The initials"), strInitials);
    if (!strError.isEmpty())
        return false;
    // Runs of inner spaces become one, so a name typed with two spaces is still caught as a
    // duplicate below.
    const QString strTrimmed = strName.simplified();
    if (strTrimmed.isEmpty()) {
        strError = QStringLiteral("A person needs a name.");
        return false;
    }
    // Blank initials are made from the name; given ones are kept as typed, apart from surrounding
    // spaces.
    const QString strGiven = strInitials.trimmed().isEmpty() ? InitialsOf(strTrimmed) : strInitials.trimmed();
    for (const Person& person : m_people) {
        if (person.strName.compare(strTrimmed, Qt::CaseInsensitive) == 0) {
            strError = QStringLiteral("%1 is already in the list of people.").arg(person.strName);
            return false;
        }
    }
    m_people.append({strTrimmed, strGiven});
    return true;
}

bool People::Remove(const QString& strName, QString& strError)
{
    for (qsizetype i = 0; i < m_people.size(); ++i) {
        if (m_people[i].strName.compare(strName.trimmed(), Qt::CaseInsensitive) == 0) {
            m_people.removeAt(i);
            return true;
        }
    }
    strError = QStringLiteral("%1 is not in the list of people.").arg(strName);
    return false;
}

QString People::LoginName()
{
    // Goes by the effective user, which may differ from the one who logged in; an account without
    // a passwd entry is told by its numeric id.
    if (const passwd* pEntry = ::getpwuid(::geteuid()); pEntry && pEntry->pw_name)
        return QString::fromLocal8Bit(pEntry->pw_name);
    return QString::number(::geteuid());
}
