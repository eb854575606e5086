# pelmora_add_module(NAME SOURCES... LIBS...): a module opened with dlopen on
# first use (see zyr/control/ModuleLoader.h); only its entry point is exported.
function(pelmora_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PELMORA_BUILD_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  pelmora_set_warnings(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${PELMORA_MODULE_DIR})
endfunction()

# pelmora_find_modules(target): a test or benchmark program that may open the
# modules finds them in the build's module folder.
function(pelmora_find_modules target)
  set_target_properties(${target} PROPERTIES BUILD_RPATH ${PELMORA_BUILD_MODULE_DIR})
endfunction()
