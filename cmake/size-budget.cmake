# cmake -DFILE=path -DLIMIT=bytes -P size-budget.cmake
# Prints the file's size and fails when it is above LIMIT.
file(SIZE "${FILE}" size)
math(EXPR room "${LIMIT} - ${size}")
message("${FILE}: ${size} bytes, budget ${LIMIT} bytes, ${room} left")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is over its size budget")
endif()
