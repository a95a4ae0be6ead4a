# Puts the delivered database beside the program unless one is there already
# (it then holds the user's jobs), and keeps the help file current.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
if(EXISTS "${HELP_SRC}")
  file(COPY_FILE "${HELP_SRC}" "${HELP_DST}" ONLY_IF_DIFFERENT)
endif()
