#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The lab's equipment beside the generator (coupling/decoupling networks,
// capacitive clamps, attenuators): kind, maker's type, serial number and
// calibration due date. Kept in equipment.json beside the program's
// settings; a run records the items it uses as they were then.
class EquipmentRegister
{
public:
    struct Item {
        QString strKind;
        QString strType;
        QString strSerial;
        QDate due;

        // Past its calibration due date on day today.
        bool IsOverdue(const QDate& today) const { return due < today; }
        // "clamp KCC-1 (serial 1234, calibration due 2026-12-15)".
        QString Text() const;
        QJsonObject ToJson() const;
        static Item FromJson(const QJsonObject& object);
    };

    static QString FilePath();
    static std::optional<EquipmentRegister> Load(QString& strError);
    bool Save(QString& strError) const;

    const QList<Item>& Items() const { return m_items; }
    const Item* Find(const QString& strSerial) const;
    // False, with the reason, for a missing field or a serial already there.
    bool Add(const Item& item, QString& strError);
    bool Remove(const QString& strSerial, QString& strError);

    // The serials the operator ticked for the last run, kept beside the register.
    static QStringList LastChosen();
    static void KeepChosen(const QStringList& serials);

    // A due date as YYYY-MM-DD; an invalid date for anything else.
    static QDate DateFromText(const QString& strText);

private:
    QList<Item> m_items;
};
