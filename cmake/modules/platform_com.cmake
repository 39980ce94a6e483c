# The COM stand-in: apartments, IUnknown and creation of the classes other interfaces register.
kg_add_platform(com DEPS platform_win32)
