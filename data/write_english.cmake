# Writes the built-in text table as English.lng: UTF-8 with a byte-order mark.
execute_process(COMMAND ${CLI} texts OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qs480-cli texts failed: ${result}")
endif()
string(ASCII 239 187 191 bom)
file(WRITE ${OUT}.tmp "${bom}${table}")
file(RENAME ${OUT}.tmp ${OUT})
