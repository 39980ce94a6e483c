# The DirectSound stand-in: its own library over OpenAL Soft, with the wave format of the
# multimedia file stand-in.
find_package(OpenAL REQUIRED)
kg_add_platform(dsound LIBS OpenAL::OpenAL DEPS platform_mmio platform_win32)
