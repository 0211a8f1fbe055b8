#pragma once

#include <QString>

// The program's private configuration file, Orvantec/KESTRIX/KESTRIX.ini in the
// user's configuration folder. Every call goes to the file; nothing is cached.
// Between writes the file is read-only.

inline constexpr char kIniSectionMachineType[] = "INI_SECTION_MACHINE_TYPE";
inline constexpr char kIniKeyMachineType[] = "INI_KEY_MACHINE_TYPE";
inline constexpr char kIniSectionMdiChild[] = "INI_SECTION_MDICHILD_X";
inline constexpr char kIniKeyMdiChildMaximize[] = "INI_KEY_MDICHILD_MAXIMIZE";

QString IniFolderPath();
QString IniFilePath();
// Makes every folder of the path exist; false when one cannot be made or a
// file stands in the way.
bool CreateFolderPath(const QString& strPath);

// The stored value, or strDefault when the file, section or key is missing.
QString IniReadString(const QString& strSection, const QString& strKey, const QString& strDefault);
// Stores the value; a folder or file that cannot be written leaves things as
// they were, says so on the console and gives false.
bool IniWriteString(const QString& strSection, const QString& strKey, const QString& strValue);

// The machine type last chosen or found, which the model-select dialog offers first.
int IniReadMachineType();
void IniWriteMachineType(int nMachineType);
