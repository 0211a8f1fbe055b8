# moc reads the headers a class's header includes only to expand macros.
# Reading Qt's and the C++ library's took it 0.7 s a header and changed
# nothing it wrote for this project's classes, so every target's moc goes
# through a wrapper that passes on the project's own include folders alone.
include(${CMAKE_CURRENT_LIST_DIR}/ProjectTargets.cmake)

# Called at the end of the top-level list, once every target is defined.
function(kestrix_moc_own_headers)
  get_target_property(KESTRIX_MOC Qt6::moc IMPORTED_LOCATION)
  set(wrapper ${PROJECT_BINARY_DIR}/moc-own-headers.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-own-headers.sh.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  kestrix_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
