# The Direct3D 9 stand-in: its own library over the core platform layer, writing frames with libpng
# and drawing through OpenGL 3.3 core on an EGL context (entry points loaded through EGL, so libGL
# itself is not linked). With a display the frames are shown in an SDL2 window, whose context SDL
# makes.
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS EGL)
find_package(SDL2 REQUIRED)
kg_add_platform(d3d9 LIBS PNG::PNG OpenGL::EGL SDL2::SDL2 DEPS platform_com platform_win32)
