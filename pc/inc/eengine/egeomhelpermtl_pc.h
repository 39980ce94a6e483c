#pragma once
// The video layer's half of debug-shape drawing: the helper material's states around
// eGeomHelper::DrawAll and for each helper (eGeomHelper::Render, defined with these). Each call is
// counted, and Render records the helpers it was handed, for the tests of the drawing.

#include <cstdint>

class eCamera;

struct eGeomHelperDrawLog {
    int nBegins = 0;
    int nEnds = 0;
    int nRenders = 0;
    uint32_t nLastFlags = 0;
    uint32_t nLastColour = 0;
};

// Before the first helper of a frame.
void BeginGeomHelpers(eCamera* camera);
// After the last.
void EndGeomHelpers(eCamera* camera);
// The calls since the last reset.
const eGeomHelperDrawLog& GetGeomHelperDrawLog();
void ResetGeomHelperDrawLog();
