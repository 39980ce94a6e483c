# The movie player stand-in: filter graph, renderless renderer and sound renderer over FFmpeg
# (libavformat, libavcodec, libswscale, libswresample), presenting through the Direct3D 9 stand-in
# and playing through the DirectSound one.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
kg_add_platform(dshow LIBS PkgConfig::FFMPEG DEPS platform_d3d9 platform_dsound platform_com platform_win32)
