// Drawing the built-in mesh from client arrays made once from its constant
// data: one indexed batch instead of a call per normal and corner.
#include "vision/mesh.h"

#include <GL/gl.h>

#include <vector>

namespace {
MeshPart partList[MESH_PART_COUNT];
bool built = false;

// Every part's corners in turn: scaled position, normal, the part's diffuse
// colour; and the triangles' corners as indices into them, in draw order.
constexpr int kRow = 9;
std::vector<float> rows;
std::vector<GLuint> corners;
// What immediate mode would leave current after the last corner.
float lastColour[3] = {1, 1, 1}, lastNormal[3] = {0, 0, 1};
bool normalSent = false;

void buildArrays() {
  rows.clear();
  corners.clear();
  normalSent = false;
  GLuint base = 0;
  for (const MeshPart& p : partList) {
    for (int v = 0; v < p.vertexCount; ++v) {
      const float* d = p.vertices[v];
      // The same products glVertex3f was given, so the same corners.
      const float row[kRow] = {
          d[0] * meshScale, d[1] * meshScale, d[2] * meshScale, d[3], d[4], d[5],
          p.diffuse[0],     p.diffuse[1],     p.diffuse[2]};
      rows.insert(rows.end(), row, row + kRow);
    }
    for (int c = 0; c < 3; ++c)
      lastColour[c] = p.diffuse[c];
    for (int t = 0; t < p.triangleCount; ++t) {
      const int* tri = p.triangles[t];
      bool inside = true;
      for (int k = 0; k < 3; ++k)
        inside = inside && tri[k] >= 0 && tri[k] < p.vertexCount;
      if (!inside) continue; // never read outside a part, whatever its data
      for (int k = 0; k < 3; ++k)
        corners.push_back(base + static_cast<GLuint>(tri[k]));
      for (int c = 0; c < 3; ++c)
        lastNormal[c] = p.vertices[tri[2]][3 + c];
      normalSent = true;
    }
    base += static_cast<GLuint>(p.vertexCount);
  }
}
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
  buildArrays();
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
  if (!corners.empty()) {
    // The caller's arrays are its own; only the mesh's are used here.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    const GLsizei stride = kRow * sizeof(float);
    glVertexPointer(3, GL_FLOAT, stride, rows.data());
    glNormalPointer(GL_FLOAT, stride, rows.data() + 3);
    glColorPointer(3, GL_FLOAT, stride, rows.data() + 6);
    glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(rows.size() / kRow - 1),
                        static_cast<GLsizei>(corners.size()), GL_UNSIGNED_INT, corners.data());
    glPopClientAttrib();
  }
  // A drawn array leaves the current colour and normal undefined; these
  // are the ones the corner-by-corner batch left (the colour also sets the
  // material while GL_COLOR_MATERIAL is on, as it did then).
  glColor3fv(lastColour);
  if (normalSent) glNormal3fv(lastNormal);
}
