// Drawing the built-in mesh in immediate mode from its constant data.
#include "vision/mesh.h"

#include <GL/gl.h>

namespace {
MeshPart partList[MESH_PART_COUNT];
bool built = false;
} // namespace

void meshInit() {
  if (built) return;
  for (int i = 0; i < MESH_PART_COUNT; ++i) {
    const MeshBlock& b = meshBlocks[i];
    MeshPart& p = partList[i];
    p.vertexCount = *b.vertexCount;
    p.triangleCount = *b.triangleCount;
    p.vertices = b.vertices;
    p.triangles = b.triangles;
    for (int c = 0; c < 3; ++c)
      p.diffuse[c] = b.diffuse[c], p.specular[c] = b.specular[c];
    p.shininess = b.shininess;
  }
  built = true;
}

const MeshPart* meshParts() {
  return built ? partList : nullptr;
}

void meshReset() {
  built = false;
}

void drawMesh() {
  meshInit();
  glBegin(GL_TRIANGLES);
  for (const MeshPart& p : partList) {
    glColor3f(p.diffuse[0], p.diffuse[1], p.diffuse[2]);
    for (int t = 0; t < p.triangleCount; ++t) {
      const int* tri = p.triangles[t];
      bool inside = true;
      for (int k = 0; k < 3; ++k)
        inside = inside && tri[k] >= 0 && tri[k] < p.vertexCount;
      if (!inside) continue; // never read outside a part, whatever its data
      for (int k = 0; k < 3; ++k) {
        const float* v = p.vertices[tri[k]];
        glNormal3f(v[3], v[4], v[5]);
        glVertex3f(v[0] * meshScale, v[1] * meshScale, v[2] * meshScale);
      }
    }
  }
  glEnd();
}
