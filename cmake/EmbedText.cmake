# Script mode: makes a source whose function returns a text file's contents.
#   cmake -DINPUT=file.tsv -DOUTPUT=FileData.cpp -DFUNCTION=Name -P EmbedText.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} text)
set(data "// Generated from ${INPUT}.\nconst char* ${FUNCTION}()\n{\n    return R\"corvin_text(${text})corvin_text\";\n}\n")
# Unchanged output keeps its time stamp, so nothing recompiles needlessly.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL data)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${data}")
