#pragma once
// Irrlicht's terrain scene node on its null driver, the heightmap benchmark's peer. Coordinates are
// given in our frame (z up) and turned into Irrlicht's (y up) here.

// A device with a camera and an empty terrain node whose grid starts at (x0, y0), spacing apart,
// heights scaled by heightScale; the raw file it loads. False when the file cannot be opened.
bool IrrlichtTerrainSetUp(const char* path, float spacing, float heightScale, float x0, float y0);
// loadHeightMapRAW of the whole file as 32-bit floats (patch size 17): vertices, normals, patches
// and their boxes. False when Irrlicht refuses it.
bool IrrlichtTerrainLoad();
// The camera at the eye, looking at the target (z up), with its vertical field of view in degrees.
void IrrlichtTerrainSetCamera(const float eye[3], const float target[3], float fovY, float aspect,
                              float nearDist, float farDist);
// The terrain's OnRegisterSceneNode: its per-patch frustum test and level of detail (and the index
// list of the patches kept).
void IrrlichtTerrainRegister();
// Patches kept by the last registration, and all of them.
int IrrlichtTerrainVisiblePatches();
int IrrlichtTerrainPatches();
