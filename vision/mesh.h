// The built-in mesh: a small car of five coloured parts, drawn on the
// pattern at stage 4 and from a fixed viewpoint in view 8.
#pragma once

enum { MESH_PART_COUNT = 5 };

// Model units are scaled by this when drawn, giving pattern units.
constexpr float meshScale = 70.0f;

struct MeshPart {
  int vertexCount;
  int triangleCount;
  const float (*vertices)[6]; // x, y, z, nx, ny, nz
  const int (*triangles)[3];  // indices within the part
  float diffuse[3];
  float specular[3];
  float shininess;
};

// One part's data as compiled in: its two counts, then the vertices, then
// the triangles (see mesh_data.cpp, made by vision/tools/make_mesh.py).
struct MeshBlock {
  const int* vertexCount;
  const int* triangleCount;
  const float (*vertices)[6];
  const int (*triangles)[3];
  float diffuse[3];
  float specular[3];
  float shininess;
};
extern const MeshBlock meshBlocks[MESH_PART_COUNT];

// Wires the parts to their blocks; drawMesh calls it the first time.
void meshInit();
// The ordered part list, or null before meshInit.
const MeshPart* meshParts();
// One GL_TRIANGLES batch of every part, in the current GL state.
void drawMesh();
// Forgets the part list (visionFree), so the next drawMesh builds it again.
void meshReset();
