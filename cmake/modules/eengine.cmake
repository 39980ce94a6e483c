# Engine: rendering, world and scene, models and effects, physics, audio and input (subsystems 4 to 8).
kg_add_module(eengine DIRS common/src/eengine pc/src/eengine dtw/src/eengine DEPS mmath)
