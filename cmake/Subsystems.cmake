# Every subsystem folder under src/ gives two static libraries:
#   qs480_<name>      its core: every source outside ui/, linked to Qt Core and pugixml only
#   qs480_<name>_ui   its windows: the sources under ui/, linked to the core and Qt Widgets
# Sources are collected by folder, so adding a file to a subsystem needs no edit here.

set(QS480_SUBSYSTEMS shell text tables params editors image update esi)

function(qs480_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_DIRS" ${ARGN})
  set(sources)
  foreach(dir IN ITEMS ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_EXTRA_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(qs480_${name} STATIC ${sources})
  target_include_directories(qs480_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qs480_${name} PUBLIC Qt6::Core pugixml::pugixml)
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET qs480_${dep})
      target_link_libraries(qs480_${name} PUBLIC qs480_${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QS480_CORE_LIBS qs480_${name})
endfunction()

function(qs480_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  if(NOT sources)
    return()
  endif()
  add_library(qs480_${name}_ui STATIC ${sources})
  target_include_directories(qs480_${name}_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qs480_${name}_ui PUBLIC Qt6::Widgets)
  if(TARGET qs480_${name})
    target_link_libraries(qs480_${name}_ui PUBLIC qs480_${name})
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET qs480_${dep})
      target_link_libraries(qs480_${name}_ui PUBLIC qs480_${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QS480_UI_LIBS qs480_${name}_ui)
endfunction()
