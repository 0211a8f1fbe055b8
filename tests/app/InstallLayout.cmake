# Installs the build into a scratch prefix and checks that the program comes
# with its desktop entry, its setting-file type, its icon and its AppStream
# metadata, tied together, and with the serial-adapter rule.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/kestrix share/applications/kestrix.desktop share/mime/packages/kestrix.xml
             share/icons/hicolor/scalable/apps/kestrix.svg share/metainfo/com.orvantec.kestrix.metainfo.xml
             lib/udev/rules.d/70-kestrix-serial.rules)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

function(expect_text file text)
  file(READ "${PREFIX}/${file}" content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks: ${text}")
  endif()
endfunction()

expect_text(share/applications/kestrix.desktop "Exec=kestrix %f")
expect_text(share/applications/kestrix.desktop "Icon=kestrix")
expect_text(share/applications/kestrix.desktop "MimeType=application/x-kestrix-setting;application/x-kestrix-plan;")
expect_text(share/mime/packages/kestrix.xml "<mime-type type=\"application/x-kestrix-setting\">")
expect_text(share/mime/packages/kestrix.xml "<glob pattern=\"*.ksp\"/>")
expect_text(share/mime/packages/kestrix.xml "<glob pattern=\"*.ksx\"/>")
expect_text(share/metainfo/com.orvantec.kestrix.metainfo.xml "<launchable type=\"desktop-id\">kestrix.desktop</launchable>")
