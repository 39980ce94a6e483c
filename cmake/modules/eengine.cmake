# Engine: rendering, world and scene, models and effects, physics, audio and input (subsystems 4 to 8).
# The platform interfaces that the engine calls are linked here as their libraries come.
kg_add_module(eengine DIRS common/src/eengine pc/src/eengine dtw/src/eengine DEPS mmath platform_mmio platform_com
  platform_dinput platform_dsound platform_d3d9 platform_dshow)
