# Writes a JPEG file into a stored form definition as the picture data of the
# component it names, the way the definition stores pictures: the graphic's
# class name, the stream's length, the stream, as hexadecimal lines.
#
#   cmake -DJPEG=src/app/board.jpg -DFORM=src/app/template.dfm -DCOMPONENT=BoardImage1 -P tools/embed_picture.cmake

file(READ "${JPEG}" stream HEX)
string(LENGTH "${stream}" hex_length)
math(EXPR length "${hex_length} / 2")
math(EXPR b0 "${length} % 256" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b1 "(${length} / 256) % 256" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b2 "(${length} / 65536) % 256" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b3 "${length} / 16777216" OUTPUT_FORMAT HEXADECIMAL)
set(length_hex "")
foreach(byte ${b0} ${b1} ${b2} ${b3})
  string(SUBSTRING "${byte}" 2 -1 digits)
  string(LENGTH "${digits}" digit_count)
  if(digit_count EQUAL 1)
    set(digits "0${digits}")
  endif()
  string(APPEND length_hex "${digits}")
endforeach()

# 0A is the length of "TJPEGImage", whose letters follow.
string(TOUPPER "0A544A504547496D616765${length_hex}${stream}" data)
string(REGEX REPLACE "(................................................................)" "\\1\n" data "${data}")
string(REGEX REPLACE "\n$" "" data "${data}")

file(READ "${FORM}" form)
string(FIND "${form}" "object ${COMPONENT}:" component_at)
if(component_at EQUAL -1)
  message(FATAL_ERROR "${FORM} has no component ${COMPONENT}")
endif()
string(SUBSTRING "${form}" 0 ${component_at} head)
string(SUBSTRING "${form}" ${component_at} -1 tail)
string(FIND "${tail}" "Picture.Data = {" data_at)
string(FIND "${tail}" "}" end_at)
if(data_at EQUAL -1 OR end_at LESS data_at)
  message(FATAL_ERROR "${COMPONENT} in ${FORM} has no Picture.Data block")
endif()
string(SUBSTRING "${tail}" 0 ${data_at} before)
string(REGEX MATCH "[ ]*$" indent "${before}")
string(REPLACE "\n" "\n${indent}  " data "${data}")
math(EXPR after_at "${end_at} + 1")
string(SUBSTRING "${tail}" ${after_at} -1 after)
file(WRITE "${FORM}" "${head}${before}Picture.Data = {\n${indent}  ${data}}${after}")
