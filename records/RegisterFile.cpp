/*
 * Keeps registers as JSON files that name their format and version, with the items in an array.
 * Load takes a file through checks of size, envelope and items, and the first that fails ends it
 * with nothing but a reason in strError. Each item passes the general text check before the
 * caller's own ItemProblem, for which BlankText is a building block. Save wraps the items in the
 * same envelope, without running the item checks.
 */
#include "records/RegisterFile.h"

#include "data/SafeFile.h"
#include "data/TypedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QString kRegisterFormat = QStringLiteral("format");
const QString kRegisterVersion = QStringLiteral("version");
const QString kRegisterItems = QStringLiteral("items");
constexpr int kVersionNow = 1;

// A text of an item that no person could have typed is damage, whatever the register.
QString TypedProblem(const QJsonValue& item)
{
    // An item that is no object gives an empty one here, so the loop is skipped and the last line
    // checks a plain text item. Fields are looked at one level deep, and those that are not texts
    // read as empty.
    const QJsonObject object = item.toObject();
    for (auto field = object.begin(); field != object.end(); ++field) {
        if (const QString strProblem = TypedText::Problem(field->toString()); !strProblem.isEmpty())
            return QStringLiteral("%1 %2").arg(field.key(), strProblem);
    }
    return TypedText::Problem(item.toString());
}

} // namespace

QString RegisterFile::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Orvantec/KESTRIX");
}

std::optional<QJsonArray> RegisterFile::Load(const QString& strPath, const QString& strFormat, const ItemProblem& problem,
                                             QString& strError)
{
    // exists() follows links, so a link to a missing target counts as absent. Asking isSymLink too
    // sends it on to OpenForReading instead of passing it off as an empty register.
    if (!QFileInfo::exists(strPath) && !QFileInfo(strPath).isSymLink())
        return QJsonArray();
    QFile file;
    if (!SafeFile::OpenForReading(file, strPath, strError))
        return std::nullopt;
    const QString strNative = QDir::toNativeSeparators(strPath);
    // One byte beyond the limit is asked for: 1048577 bytes read prove the file too large, without
    // reading the rest of it.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        strError = QStringLiteral("%1 is larger than %2 bytes.").arg(strNative).arg(kMaxBytes);
        return std::nullopt;
    }
    // Bytes that are not JSON give an empty object, whose missing format then fails the check for
    // damage below.
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    const int nVersion = document.value(kRegisterVersion).toInt();
    // Asked before the check for damage, which would refuse a newer version as well but with a
    // misleading reason.
    if (document.value(kRegisterFormat).toString() == strFormat && nVersion > kVersionNow) {
        strError = QStringLiteral("%1 is of a newer version (%2) than this program reads (%3).")
                       .arg(strNative)
                       .arg(nVersion)
                       .arg(kVersionNow);
        return std::nullopt;
    }
    if (document.value(kRegisterFormat).toString() != strFormat || nVersion != kVersionNow
        || !document.value(kRegisterItems).isArray()) {
        strError = QStringLiteral("%1 is damaged or not a register of %2.").arg(strNative, strFormat);
        return std::nullopt;
    }
    const QJsonArray items = document.value(kRegisterItems).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString strProblem = TypedProblem(items[i]);
        if (strProblem.isEmpty())
            strProblem = problem(items[i]);
        if (!strProblem.isEmpty()) {
            strError = QStringLiteral("%1 is damaged: its item %2 %3.").arg(strNative).arg(i + 1).arg(strProblem);
            return std::nullopt;
        }
    }
    return items;
}

QString RegisterFile::BlankText(const QJsonValue& item, const QString& strField)
{
    const QJsonValue value = item.toObject().value(strField);
    return value.isString() && !value.toString().trimmed().isEmpty() ? QString() : QStringLiteral("has no %1").arg(strField);
}

bool RegisterFile::Save(const QString& strPath, const QString& strFormat, const QJsonArray& items, QString& strError)
{
    // The target is checked before mkpath, so a refused path leaves no new folder behind.
    if (strError = SafeFile::WriteTargetProblem(strPath); !strError.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    const QJsonObject document{{kRegisterFormat, strFormat}, {kRegisterVersion, kVersionNow}, {kRegisterItems, items}};
    if (!SafeFile::ReplaceWith(strPath, QJsonDocument(document).toJson(), strError)) {
        strError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strPath), strError);
        return false;
    }
    return true;
}
