# Runs a program and keeps its standard output as a file, gzip-compressed
# (gzip -9n, as Debian installs manual pages) when GZIP is given.
#
#   cmake -DPROGRAM=P -DARGS=a,b -DOUTPUT=F [-DGZIP=/bin/gzip] -P run_to_file.cmake
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUTPUT}.part
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: status ${status}")
endif()
if(GZIP)
  execute_process(COMMAND ${GZIP} -9n -c ${OUTPUT}.part OUTPUT_FILE ${OUTPUT}
                  RESULT_VARIABLE status)
  file(REMOVE ${OUTPUT}.part)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT}: status ${status}")
  endif()
else()
  file(RENAME ${OUTPUT}.part ${OUTPUT})
endif()
