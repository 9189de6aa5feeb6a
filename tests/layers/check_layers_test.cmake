# The layer check against small trees: each case adds one file to a tree that keeps the order,
# and the check must pass or name that file. -DCHECK=cmake/check_layers.cmake -DWORK=scratch dir
cmake_policy(VERSION 3.25)
set(cases
  "keeps the order|src/items/sell.cpp|#include \"economy/wallet.h\"|"
  "a file beside its own|src/items/sell.cpp|#include \"sell.h\"|"
  "a layer reaches up|src/economy/wallet.cpp|#include \"scenes/menu.h\"|src/economy/wallet.cpp includes \"scenes/menu.h\""
  "a header reaches up|src/platform/ui.h|#include \"economy/wallet.h\"|src/platform/ui.h includes \"economy/wallet.h\""
  "peers of one tier|src/content/loader.cpp|  #  include \"economy/wallet.h\"|src/content/loader.cpp includes \"economy/wallet.h\""
  "a folder with no tier|src/misc/thing.h|#pragma once|src/misc/ has no place"
  "a front end includes another|apps/web/page.cpp|#include \"cli/script.h\"|apps/web/page.cpp includes \"cli/script.h\""
  "a layer reaches up in brackets|src/economy/wallet.cpp|#include <scenes/menu.h>|src/economy/wallet.cpp includes <scenes/menu.h>: src/economy/ may use only platform"
  "a peer in brackets|src/content/loader.cpp|#include <economy/wallet.h>|src/content/loader.cpp includes <economy/wallet.h>"
  "a library's own folder in brackets|src/economy/wallet.cpp|#include <nlohmann/json.hpp>|"
  "a front end includes another in brackets|apps/web/page.cpp|#include <cli/script.h>|apps/web/page.cpp includes <cli/script.h>")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 expected)
  set(tree ${WORK}/case${index})
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/src/platform/color.h "#pragma once\n")
  file(WRITE ${tree}/src/economy/wallet.h "#pragma once\n#include \"platform/color.h\"\n")
  file(WRITE ${tree}/src/scenes/menu.h "#pragma once\n#include \"economy/wallet.h\"\n#include <vector>\n")
  file(WRITE ${tree}/apps/cli/script.h "#pragma once\n#include \"scenes/menu.h\"\n")
  file(WRITE ${tree}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(expected STREQUAL "" AND NOT rc EQUAL 0)
    list(APPEND failures "${name}: the check failed:\n${err}")
  elseif(NOT expected STREQUAL "")
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected a failure naming '${expected}', got rc=${rc}:\n${err}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
