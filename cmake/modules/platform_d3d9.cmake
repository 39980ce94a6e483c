# The Direct3D 9 stand-in: its own library over the core platform layer, writing frames with libpng.
find_package(PNG REQUIRED)
kg_add_platform(d3d9 LIBS PNG::PNG DEPS platform_com platform_win32)
