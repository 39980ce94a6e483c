#pragma once
// A geom material for the draw bins' tests (the renderer's class; geomtestkit.h stays on the world).

#include "eengine/erender/egeommtl.h"

// A geom material that counts its begins and ends.
class TestGeomMtl : public eGeomMtl {
public:
    void Begin(eCamera*, eWorld*) override { ++m_nBegins; }
    void End() override { ++m_nEnds; }

    int m_nBegins = 0;
    int m_nEnds = 0;
};
