#pragma once

#include <QString>

class CTestProperty;

// The report header's texts, kept in the user's settings of the program
// (AppInfo's organisation and application) from one start to the next. The
// date and time are the run's and are not kept.
namespace ReportHeaderSettings {

CTestProperty Load();
// False, with the reason, when the header could not be kept.
bool Save(const CTestProperty& header, QString& strError);

} // namespace ReportHeaderSettings
