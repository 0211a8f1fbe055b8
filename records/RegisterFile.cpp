#include "records/RegisterFile.h"

#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kRegisterFormat = QStringLiteral("format");
const QString kRegisterVersion = QStringLiteral("version");
const QString kRegisterItems = QStringLiteral("items");
constexpr int kVersionNow = 1;

} // namespace

QString RegisterFile::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Orvantec/KESTRIX");
}

std::optional<QJsonArray> RegisterFile::Load(const QString& strPath, const QString& strFormat, QString& strError)
{
    if (!QFileInfo::exists(strPath) && !QFileInfo(strPath).isSymLink())
        return QJsonArray();
    QFile file;
    if (!SafeFile::OpenForReading(file, strPath, strError))
        return std::nullopt;
    const QString strNative = QDir::toNativeSeparators(strPath);
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        strError = QStringLiteral("%1 is larger than %2 bytes.").arg(strNative).arg(kMaxBytes);
        return std::nullopt;
    }
    const QJsonObject document = QJsonDocument::fromJson(bytes).object();
    if (document.value(kRegisterFormat).toString() != strFormat || document.value(kRegisterVersion).toInt() != kVersionNow
        || !document.value(kRegisterItems).isArray()) {
        strError = QStringLiteral("%1 is damaged or not a register of %2.").arg(strNative, strFormat);
        return std::nullopt;
    }
    return document.value(kRegisterItems).toArray();
}

bool RegisterFile::Save(const QString& strPath, const QString& strFormat, const QJsonArray& items, QString& strError)
{
    const QString strNative = QDir::toNativeSeparators(strPath);
    if (const QString strProblem = SafeFile::WriteTargetProblem(strPath); !strProblem.isEmpty()) {
        strError = strProblem;
        return false;
    }
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QSaveFile file(strPath);
    const QJsonObject document{{kRegisterFormat, strFormat}, {kRegisterVersion, kVersionNow}, {kRegisterItems, items}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(document).toJson()) < 0 || !file.commit()) {
        strError = QStringLiteral("%1: %2").arg(strNative, file.errorString());
        return false;
    }
    return true;
}
