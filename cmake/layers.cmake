# The folders of src/, lowest tier first. A folder may include and link only the folders of the
# tiers below its own; the folders of one tier know nothing of each other. The front ends in apps/
# stand above every tier. Folders that are still empty are skipped.
set(CASESIM_LAYER_TIERS
  platform
  theme
  "content economy ads decor"
  items
  cases
  variants
  scenes
  protocol)

# Includes that may run back up, as FILE=INCLUDE; each also keeps FILE out of its folder's link
# check. None are left: a new one needs a reason beside it.
set(CASESIM_LAYER_EXCEPTIONS)

# The tier index of LAYER in OUT, or -1 when the table has no place for it.
function(casesim_layer_tier layer out)
  set(index 0)
  foreach(tier IN LISTS CASESIM_LAYER_TIERS)
    string(REPLACE " " ";" members "${tier}")
    if(layer IN_LIST members)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# The folders LAYER may use, lowest first, in OUT.
function(casesim_layers_below layer out)
  casesim_layer_tier(${layer} own)
  set(below "")
  set(index 0)
  foreach(tier IN LISTS CASESIM_LAYER_TIERS)
    if(NOT index LESS own)
      break()
    endif()
    string(REPLACE " " ";" members "${tier}")
    list(APPEND below ${members})
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${below} PARENT_SCOPE)
endfunction()
