# The movie player stand-in: filter graph, renderless renderer and sound renderer over FFmpeg
# (libavformat, libavcodec, libswscale, libswresample), presenting through the Direct3D 9 stand-in
# and playing through the DirectSound one.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# The stand-in loads FFmpeg the first time a movie is opened (dshowlibav.cpp), so that a program
# that plays none does not pay for loading it and its many libraries at start: what links the
# stand-in takes FFmpeg's headers alone, and the names of the files to load.
add_library(kg_ffmpeg_headers INTERFACE)
target_include_directories(kg_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(kg_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
kg_add_platform(dshow LIBS kg_ffmpeg_headers ${CMAKE_DL_LIBS}
  DEPS platform_d3d9 platform_dsound platform_com platform_win32)

# kg_soname(out library): the soname of the library file that pkg-config led to (lib<library>.so),
# the name under which it is loaded.
function(kg_soname out library)
  set(file)
  foreach(path ${FFMPEG_LINK_LIBRARIES})
    get_filename_component(name ${path} NAME)
    if(name MATCHES "^lib${library}\\.so")
      set(file ${path})
    endif()
  endforeach()
  if(NOT file)
    message(FATAL_ERROR "pkg-config gave no file for lib${library}: ${FFMPEG_LINK_LIBRARIES}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(result EQUAL 0 AND dump MATCHES "\n[ \t]*SONAME[ \t]+([^ \t\r\n]+)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "no soname read from ${file} (${CMAKE_OBJDUMP} -p)")
  endif()
endfunction()
foreach(library avutil avcodec avformat swscale swresample)
  kg_soname(soname ${library})
  string(TOUPPER ${library} upper)
  target_compile_definitions(kg_ffmpeg_headers INTERFACE KG_LIB${upper}_SONAME="${soname}")
  message(STATUS "Movies load lib${library} as ${soname}")
endforeach()
