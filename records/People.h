#pragma once

#include <QList>
#include <QString>
#include <optional>

// The lab's people who perform and approve tests: a name and initials
// each. A person named in a record identifies who acted; nobody is
// authenticated. Kept in people.json beside the program's settings.
class People
{
public:
    struct Person {
        QString strName;
        QString strInitials;
    };

    static QString FilePath();
    // The register as kept; none, with the reason, when it cannot be read.
    static std::optional<People> Load(QString& strError);
    bool Save(QString& strError) const;

    const QList<Person>& List() const { return m_people; }
    // The person of this name or these initials, whatever the case.
    const Person* Find(const QString& strNameOrInitials) const;
    // False, with the reason, for an empty or taken name.
    bool Add(const QString& strName, const QString& strInitials, QString& strError);
    // False, with the reason, for a name nobody has.
    bool Remove(const QString& strName, QString& strError);

    // The login name of the account this program runs under.
    static QString LoginName();

private:
    QList<Person> m_people;
};
