#pragma once

// The program's names and version, written once. The organisation and the
// application name also name the user's settings and configuration folder.
namespace AppInfo {

inline constexpr char kOrganization[] = "Orvantec";
inline constexpr char kApplication[] = "KESTRIX";
inline constexpr char kVersion[] = KESTRIX_VERSION; // the project version of CMakeLists.txt

} // namespace AppInfo
