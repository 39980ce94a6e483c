# The movie player stand-in: filter graph and renderless renderer over FFmpeg (libavformat,
# libavcodec, libswscale), presenting through the Direct3D 9 stand-in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
kg_add_platform(dshow LIBS PkgConfig::FFMPEG DEPS platform_d3d9 platform_com platform_win32)
