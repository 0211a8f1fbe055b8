# Precompiled headers shared by every target: most of a source's compile
# time is reading Qt's (and GoogleTest's) headers, so they are read once
# for the whole build. Each target takes its headers from one of these
# holders; the holders are compiled with the same flags as everything else.
include(${CMAKE_CURRENT_LIST_DIR}/ProjectTargets.cmake)

option(KESTRIX_PRECOMPILED_HEADERS "Share precompiled Qt and test headers between all targets" ON)

set(KESTRIX_PCH_HEADERS
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QObject> <QString> <QStringList>
  <QTextStream> <QTimer>
  <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QDialog>
  <QtWidgets/QDialogButtonBox> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)

# A holder defines only the macros every target defines (those of Qt Core),
# since a precompiled header is refused where a macro it was made with is
# missing; it reads the Widgets headers all the same, which test no macros.
function(kestrix_pch_holder name)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchHolder.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Core ${ARGN})
  target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# The test holder goes to targets that link GoogleTest, the other to the rest.
function(kestrix_reuse_pch dir)
  kestrix_targets_under(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR target MATCHES "^kestrix_pch")
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libs)
      target_precompile_headers(${target} REUSE_FROM kestrix_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM kestrix_pch)
    endif()
  endforeach()
endfunction()

# Called at the end of the top-level list, once every target is defined.
function(kestrix_precompile_headers)
  if(NOT KESTRIX_PRECOMPILED_HEADERS)
    return()
  endif()
  kestrix_pch_holder(kestrix_pch)
  target_precompile_headers(kestrix_pch PRIVATE ${KESTRIX_PCH_HEADERS})
  if(BUILD_TESTING)
    kestrix_pch_holder(kestrix_pch_tests GTest::gtest)
    target_compile_options(kestrix_pch_tests PRIVATE ${KESTRIX_TEST_COMPILE_OPTIONS})
    target_precompile_headers(kestrix_pch_tests PRIVATE ${KESTRIX_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  get_property(subdirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(dir IN LISTS subdirs)
    kestrix_reuse_pch(${dir})
  endforeach()
endfunction()
