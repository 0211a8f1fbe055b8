/*
 * Turns journal records into the audit state of a run, and builds several of those records. Read
 * takes one record at a time in the journal's order and adds it to the lists or replaces the
 * single entries, so the order matters: an amendment voids the approval read before it. The static
 * makers write the keys that Read looks up, so the two must change together. The text methods put
 * the state into words for a reader.
 */
#include "records/RunAudit.h"

#include "data/MachineType.h"
#include "data/ZonedTime.h"
#include "records/JournalRecords.h"
#include "records/People.h"

using namespace JournalRecords;

namespace {

QString LocalTime(const QDateTime& time)
{
    return ZonedTime::Text(time, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString Named(const QString& strName, const QString& strLogin)
{
    return strLogin.isEmpty() ? strName : QStringLiteral("%1 (%2)").arg(strName, strLogin);
}

// Journal times are ISO texts with milliseconds. A missing or unreadable one gives an invalid
// QDateTime, which the entry then holds.
QDateTime TimeOf(const QJsonObject& record)
{
    return QDateTime::fromString(record.value(kTime).toString(), Qt::ISODateWithMs);
}

const QString kOverdue = QStringLiteral("overdue");

} // namespace

// A change of a step reads like step 3 result: "PASS" -> "FAIL", with the field's name as the
// journal has it. Numbers and texts are both printed, and a value that is neither comes out empty.
QStringList RunAudit::Amendment::ChangeTexts() const
{
    QStringList texts;
    for (const QJsonValue& value : changes) {
        const QJsonObject change = value.toObject();
        const auto text = [](const QJsonValue& field) {
            return field.isDouble() ? QString::number(field.toDouble()) : field.toString();
        };
        // A change of the whole run, such as that of its criterion, has no step and is told by its
        // field alone.
        const QString strWhat = change.contains(kStep)
            ? QStringLiteral("step %1 %2").arg(change.value(kStep).toInt()).arg(change.value(kField).toString())
            : change.value(kField).toString();
        texts << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(strWhat, text(change.value(kOld)), text(change.value(kNew)));
    }
    return texts;
}

// A void approval is still present, so it must be asked for before the name and time are given
// out.
QString RunAudit::ApprovalText() const
{
    if (!approval)
        return QStringLiteral("not approved");
    if (approval->bVoid)
        return QStringLiteral("approval void: amended after approval");
    return QStringLiteral("%1 on %2").arg(Named(approval->strBy, approval->strLogin), LocalTime(approval->time));
}

QString RunAudit::PerformerText() const
{
    return performer.strName.isEmpty() && performer.strLogin.isEmpty() ? QStringLiteral("not recorded")
                                                                       : Named(performer.strName, performer.strLogin);
}

bool RunAudit::IsAuditEvent(const QString& strEvent)
{
    return strEvent == kOperator || strEvent == kGenerator || strEvent == kEquipmentUsed || strEvent == kAmended
           || strEvent == kApproved || strEvent == kReportIssued || strEvent == kPhotoAttached;
}

// Events not named here fall through without effect, so a caller may pass in a record without
// asking IsAuditEvent first.
void RunAudit::Read(const QString& strEvent, const QJsonObject& record)
{
    if (strEvent == kOperator) {
        performer = {record.value(kName).toString(), record.value(kLogin).toString()};
    } else if (strEvent == kGenerator) {
        generator = Generator{record.value(kModel).toString(), record.value(kIdentity).toString(),
                              record.value(kFirmware).toString(), record.value(kGeneratorPort).toString()};
    } else if (strEvent == kEquipmentUsed) {
        // The record holds the whole list of equipment, so a later one replaces the earlier
        // instead of adding to it.
        equipment.clear();
        for (const QJsonValue& value : record.value(kItems).toArray())
            equipment.append(EquipmentRegister::Item::FromJson(value.toObject()));
    } else if (strEvent == kAmended) {
        if (record.value(kWhy).toString().isEmpty())
            return; // a change before the run was released: no amendment
        amendments.append({TimeOf(record), record.value(kBy).toString(), record.value(kLogin).toString(),
                           record.value(kWhy).toString(), record.value(kChanges).toArray()});
        // The approval is marked and not removed: approval.has_value() keeps IsReleased true, so
        // the next change needs a name and a reason too. A new approval record replaces the void
        // one.
        if (approval)
            approval->bVoid = true;
    } else if (strEvent == kApproved) {
        approval = Approval{TimeOf(record), record.value(kBy).toString(), record.value(kLogin).toString(),
                            record.value(kSeal).toString().toLatin1(), false};
    } else if (strEvent == kPhotoAttached) {
        photos.append(SetUpPhoto::FromRecord(record));
    } else if (strEvent == kReportIssued) {
        reports.append({TimeOf(record), record.value(kNumber).toString(), record.value(kSupersedes).toString(),
                        record.value(kReason).toString(), record.value(kLogin).toString(),
                        record.value(kSeal).toString().toLatin1()});
    }
}

RunAudit::Generator RunAudit::GeneratorOf(int nMachineType, const QString& strIdentity, const QString& strPort)
{
    QString strFirmware;
    // The firmware is the last word that starts with a capital V and a digit: "ABC V1.2 X" gives
    // "V1.2". An identity without such a word leaves it empty. The size is asked first because
    // strWord[1] needs a second character.
    for (const QString& strWord : strIdentity.split(u' ', Qt::SkipEmptyParts)) {
        if (strWord.size() > 1 && strWord.front() == u'V' && strWord[1].isDigit())
            strFirmware = strWord;
    }
    const QString strModel = nMachineType != 0 ? MachineType::DisplayName(nMachineType) : QStringLiteral("(not told)");
    return {strModel, strIdentity, strFirmware, strPort};
}

QJsonObject RunAudit::OperatorRecord(const QString& strName)
{
    return {{kEvent, kOperator}, {kName, strName}, {kLogin, People::LoginName()}};
}

QJsonObject RunAudit::GeneratorRecord(const Generator& generator)
{
    return {{kEvent, kGenerator},
            {kModel, generator.strModel},
            {kIdentity, generator.strIdentity},
            {kFirmware, generator.strFirmware},
            {kGeneratorPort, generator.strPort}};
}

QJsonObject RunAudit::EquipmentRecord(const QList<EquipmentRegister::Item>& items, const QDate& today)
{
    QJsonArray array;
    for (const EquipmentRegister::Item& item : items) {
        QJsonObject object = item.ToJson();
        // Whether an item was overdue is settled for the day given and stored beside its fields,
        // so the record does not depend on the day it is read.
        object.insert(kOverdue, item.IsOverdue(today));
        array.append(object);
    }
    return {{kEvent, kEquipmentUsed}, {kItems, array}};
}

QJsonObject RunAudit::ReportRecord(const QString& strNumber, const QString& strSupersedes, const QString& strReason,
                                   const QByteArray& seal)
{
    QJsonObject record{{kEvent, kReportIssued}, {kNumber, strNumber}, {kLogin, People::LoginName()}};
    if (!strSupersedes.isEmpty())
        record.insert(kSupersedes, strSupersedes);
    // A reason says why an earlier report is superseded, so without such a number it is left out
    // even when given.
    if (!strSupersedes.isEmpty() && !strReason.isEmpty())
        record.insert(kReason, strReason);
    if (!seal.isEmpty())
        record.insert(kSeal, QString::fromLatin1(seal));
    return record;
}
