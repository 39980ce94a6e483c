# The Direct3D 9 stand-in: its own library over the core platform layer, writing frames with libpng.
find_package(PNG REQUIRED)
kg_add_module(platform_d3d9 DIRS platform/src/d3d9 DEPS platform)
target_link_libraries(platform_d3d9 PRIVATE PNG::PNG)
