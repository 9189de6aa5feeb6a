# The link check's launcher against a real link: a file of src/economy/ that calls a function no
# layer below it defines must fail naming that file, the symbol and the rule; a link that
# resolves passes. -DCHECK=cmake/check_layer_link.cmake -DCXX=compiler -DWORK=scratch dir
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/economy/shop.cpp "int cardPrice(int id);\nint shopPrice(int id) { return cardPrice(id) + 1; }\n")
file(WRITE ${WORK}/src/economy/fair.cpp "int fairPrice(int id) { return id + 1; }\n")

# Links FILE of src/economy/ alone as a shared object through the launcher; RC and OUT back.
function(link_through_check file rc_out text_out)
  set(object ${WORK}/objects/src/economy/${file}.o)
  file(MAKE_DIRECTORY ${WORK}/objects/src/economy)
  execute_process(COMMAND ${CXX} -fPIC -c ${WORK}/src/economy/${file} -o ${object} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not compile ${file}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLAYER=economy -DALLOWED=platform,theme -P ${CHECK} --
            ${CXX} -shared -Wl,--no-undefined ${object} -o ${WORK}/lib${file}.so
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
link_through_check(fair.cpp rc text)
if(NOT rc EQUAL 0)
  list(APPEND failures "a link that resolves failed:\n${text}")
endif()
link_through_check(shop.cpp rc text)
foreach(expected IN ITEMS "src/economy/shop.cpp uses cardPrice(int)" "cmake/layers.cmake"
                          "src/economy/ may use only platform, theme, economy")
  string(FIND "${text}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    list(APPEND failures "an unresolved symbol: expected a failure naming '${expected}', got rc=${rc}:\n${text}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
