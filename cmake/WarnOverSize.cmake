# cmake -DFILE=... -DLIMIT=... -P WarnOverSize.cmake: a warning, not a failure,
# so a larger build can still be tried on a card with more room.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(WARNING "${FILE} is ${size} bytes, over the camera's limit of ${LIMIT}")
endif()
