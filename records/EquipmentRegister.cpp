/*
 * Keeps the items of equipment in memory, told apart by serial number, and moves them to and from
 * a JSON file through RegisterFile. Add and Remove change the object alone; the file changes when
 * Save is called. Load hands ItemProblem to RegisterFile to judge the entries, then builds the
 * items with FromJson. The serials chosen last have a file of their own, apart from any register
 * object.
 */
#include "records/EquipmentRegister.h"

#include "data/TypedText.h"
#include "records/RegisterFile.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QString kEquipmentFormat = QStringLiteral("kestrix-equipment");
const QString kEquipmentKind = QStringLiteral("kind");
const QString kEquipmentType = QStringLiteral("type");
const QString kEquipmentSerial = QStringLiteral("serial");
const QString kEquipmentDue = QStringLiteral("due");

// Returns a phrase without a subject ("has no ..."), or an empty string for an entry in order.
QString ItemProblem(const QJsonValue& item)
{
    for (const QString& strField : {kEquipmentKind, kEquipmentType, kEquipmentSerial}) {
        if (QString strProblem = RegisterFile::BlankText(item, strField); !strProblem.isEmpty())
            return strProblem;
    }
    // A missing due date reads as an empty string, which DateFromText turns into an invalid date,
    // so absent and malformed dates end alike.
    if (!EquipmentRegister::DateFromText(item[kEquipmentDue].toString()).isValid())
        return QStringLiteral("has no calibration due date as YYYY-MM-DD");
    return {};
}

} // namespace

QString EquipmentRegister::Item::Text() const
{
    return QStringLiteral("%1 %2 (serial %3, calibration due %4)")
        .arg(strKind, strType, strSerial, due.toString(Qt::ISODate));
}

QJsonObject EquipmentRegister::Item::ToJson() const
{
    return {{kEquipmentKind, strKind}, {kEquipmentType, strType}, {kEquipmentSerial, strSerial}, {kEquipmentDue, due.toString(Qt::ISODate)}};
}

// Checks nothing itself: a missing text becomes an empty string and an unreadable date an invalid
// QDate.
EquipmentRegister::Item EquipmentRegister::Item::FromJson(const QJsonObject& object)
{
    return {object.value(kEquipmentKind).toString(), object.value(kEquipmentType).toString(), object.value(kEquipmentSerial).toString(),
            DateFromText(object.value(kEquipmentDue).toString())};
}

QString EquipmentRegister::FilePath()
{
    return RegisterFile::Folder() + QStringLiteral("/equipment.json");
}

std::optional<EquipmentRegister> EquipmentRegister::Load(QString& strError)
{
    const std::optional<QJsonArray> items = RegisterFile::Load(FilePath(), kEquipmentFormat, ItemProblem, strError);
    if (!items)
        return std::nullopt;
    EquipmentRegister reg;
    for (const QJsonValue& value : *items)
        reg.m_items.append(Item::FromJson(value.toObject()));
    return reg;
}

bool EquipmentRegister::Save(QString& strError) const
{
    QJsonArray items;
    for (const Item& item : m_items)
        items.append(item.ToJson());
    return RegisterFile::Save(FilePath(), kEquipmentFormat, items, strError);
}

// Only the argument is trimmed, as Add stores serials trimmed: " 1234 " finds "1234". Case counts.
// The pointer leads into m_items, so don't hold it across Add or Remove.
const EquipmentRegister::Item* EquipmentRegister::Find(const QString& strSerial) const
{
    for (const Item& item : m_items) {
        if (item.strSerial == strSerial.trimmed())
            return &item;
    }
    return nullptr;
}

bool EquipmentRegister::Add(const Item& item, QString& strError)
{
    if (item.strKind.trimmed().isEmpty() || item.strType.trimmed().isEmpty() || item.strSerial.trimmed().isEmpty()) {
        strError = QStringLiteral("An item of equipment needs its kind, type and serial number.");
        return false;
    }
    for (const auto& [szField, strText] : {std::pair{"The kind", item.strKind}, {"The type", item.strType}, {"The serial number", item.strSerial}}) {
        // The result goes straight into strError, so a text without a problem also clears an older
        // message there.
        if (strError = TypedText::FieldProblem(QLatin1String(szField), strText); !strError.isEmpty())
            return false;
    }
    if (!item.due.isValid()) {
        strError = QStringLiteral("The calibration due date is a date as YYYY-MM-DD.");
        return false;
    }
    // Comes after the blank check and before the append; Find trims as the append does, so spaces
    // around a serial cannot hide a duplicate.
    if (Find(item.strSerial)) {
        strError = QStringLiteral("The serial number %1 is already in the equipment register.").arg(item.strSerial);
        return false;
    }
    m_items.append({item.strKind.trimmed(), item.strType.trimmed(), item.strSerial.trimmed(), item.due});
    return true;
}

bool EquipmentRegister::Remove(const QString& strSerial, QString& strError)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].strSerial == strSerial.trimmed()) {
            // Returning at once matters: removeAt shifts the later items down, and the loop would
            // step over one.
            m_items.removeAt(i);
            return true;
        }
    }
    strError = QStringLiteral("The serial number %1 is not in the equipment register.").arg(strSerial);
    return false;
}

namespace {

const QString kChosenFormat = QStringLiteral("kestrix-equipment-chosen");

QString ChosenPath()
{
    return RegisterFile::Folder() + QStringLiteral("/equipment-chosen.json");
}

QString ChosenProblem(const QJsonValue& item)
{
    return item.isString() ? QString() : QStringLiteral("is not a serial number");
}

} // namespace

QStringList EquipmentRegister::LastChosen()
{
    QString strError;
    QStringList serials;
    // When nothing can be loaded the list is simply empty and the error is dropped. value_or
    // returns its array by value, which keeps it alive for the whole loop.
    for (const QJsonValue& value : RegisterFile::Load(ChosenPath(), kChosenFormat, ChosenProblem, strError).value_or(QJsonArray()))
        serials << value.toString();
    return serials;
}

void EquipmentRegister::KeepChosen(const QStringList& serials)
{
    QString strError;
    // A failure goes unreported, as the caller gets no result.
    RegisterFile::Save(ChosenPath(), kChosenFormat, QJsonArray::fromStringList(serials), strError);
}

QDate EquipmentRegister::DateFromText(const QString& strText)
{
    // The pattern settles the shape and fromString the calendar: "2026-02-30" matches, yet gives
    // an invalid date. "2026-2-3" already fails the pattern.
    static const QRegularExpression kIsoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return kIsoDate.match(strText.trimmed()).hasMatch() ? QDate::fromString(strText.trimmed(), Qt::ISODate) : QDate();
}
