# Runs the link of a layer's link check (the command after --) and, when it fails, says which
# rule of cmake/layers.cmake the layer broke and where. Set as the check's link launcher:
# -DLAYER=economy -DALLOWED=platform,theme -P check_layer_link.cmake -- LINK COMMAND...
cmake_policy(VERSION 3.25)

set(command "")
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  return()
endif()
message(NOTICE "${out}")

# GNU ld: "...dir/src/economy/shop.cpp.o: in function `f()': ... undefined reference to `g()'"
string(REPLACE "," ";" allowed "${ALLOWED}")
list(APPEND allowed ${LAYER})
list(JOIN allowed ", " allowed_text)
set(faults "")
string(REGEX MATCHALL "(src/${LAYER}/[^ :]+\\.cpp)\\.o:[^\n]*\n?[^\n]*undefined reference to `[^'\n]+'" hits "${out}")
foreach(hit IN LISTS hits)
  string(REGEX MATCH "(src/${LAYER}/[^ :]+\\.cpp)\\.o:.*undefined reference to `([^'\n]+)'" _ "${hit}")
  list(APPEND faults "${CMAKE_MATCH_1} uses ${CMAKE_MATCH_2}")
endforeach()
list(REMOVE_DUPLICATES faults)
if(NOT faults)
  set(faults "a file of src/${LAYER}/ uses a symbol (see the linker's message above)")
endif()
list(JOIN faults "\n  " text)
message(FATAL_ERROR "Symbols that break the layer order of cmake/layers.cmake:\n  ${text}\n"
  "  none of the layers below defines them: src/${LAYER}/ may use only ${allowed_text}")
