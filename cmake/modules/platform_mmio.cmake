# The multimedia file stand-in: RIFF chunks over the core platform layer's files.
kg_add_platform(mmio DEPS platform_win32)
