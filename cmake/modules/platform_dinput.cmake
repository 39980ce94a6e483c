# COM basics (identifiers) and the DirectInput 8 stand-in over SDL2's joysticks, keyboard and mouse.
kg_add_platform(com DEPS platform_win32)
find_package(SDL2 REQUIRED)
kg_add_platform(dinput LIBS SDL2::SDL2 DEPS platform_com platform_win32)
