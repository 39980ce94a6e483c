# Math library: value types, scalar helpers, splines, filters and waves.
kg_add_module(mmath DIRS common/src/mmath DEPS ccore)
