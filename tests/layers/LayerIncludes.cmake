# Fails when a layer includes a header of a layer above it, or of one it must
# not know. Run as: cmake -DSOURCE_DIR=<tree> -P LayerIncludes.cmake
#
# Top to bottom: app (with app/cli) > setup > exec > ui, report > run >
# records > lab > link > data. ui knows nothing of the others; report needs
# the records only, run the records and the link, lab the data alone; sim
# stands alone; nothing includes app but app.

cmake_minimum_required(VERSION 3.25)
set(allowed_app     app setup exec ui report run records lab link data)
set(allowed_setup   setup exec ui report run records lab link data)
set(allowed_exec    exec ui report run records lab link data)
set(allowed_ui      ui)
set(allowed_report  report records lab data)
set(allowed_run     run records lab link data)
set(allowed_records records lab data)
set(allowed_lab     lab data)
set(allowed_link    link data)
set(allowed_data    data)
set(allowed_sim     sim)
set(layers app setup exec ui report run records lab link data sim)

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" included "${line}")
      if(NOT included IN_LIST layers OR included IN_LIST allowed_${layer})
        continue()
      endif()
      file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      string(APPEND violations "\n  ${where}: ${line} (${layer} must not include ${included})")
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "A layer includes one it must not:${violations}")
endif()
