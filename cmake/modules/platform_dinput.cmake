# The DirectInput 8 stand-in over SDL2's joysticks, keyboard and mouse.
find_package(SDL2 REQUIRED)
kg_add_platform(dinput LIBS SDL2::SDL2 DEPS platform_com platform_win32)
