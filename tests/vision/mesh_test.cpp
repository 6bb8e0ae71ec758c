// The built-in mesh: its parts, sample rows and extent, the lazy part list,
// the generator that made its data, and what drawMesh sends to GL.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/osmesa_context.h"
#include "vision/mesh.h"

namespace {

struct PartRow {
  int vertices, triangles;
  float diffuse[3], specular[3], shininess;
};
const PartRow kParts[MESH_PART_COUNT] = {
    {786, 590, {0.5216f, 0.5059f, 0.3255f}, {0.9f, 0.9f, 0.9f}, 0.31f},
    {72, 36, {0.3765f, 0.3882f, 0.3451f}, {0.9f, 0.9f, 0.9f}, 0.1f},
    {110, 150, {0.1333f, 0.1333f, 0.1333f}, {1.0f, 1.0f, 1.0f}, 0.22f},
    {6, 4, {0.2627f, 0.2627f, 0.2627f}, {1.0f, 1.0f, 1.0f}, 0.18f},
    {8, 4, {0.58f, 0.68f, 0.58f}, {0.9f, 0.9f, 0.9f}, 0.82f},
};

const MeshPart* builtParts() {
  meshInit();
  return meshParts();
}

TEST(Mesh, PartsHaveTheirCountsAndColours) {
  const MeshPart* p = builtParts();
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < MESH_PART_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kParts[i].vertices, p[i].vertexCount);
    EXPECT_EQ(kParts[i].triangles, p[i].triangleCount);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(kParts[i].diffuse[c], p[i].diffuse[c]);
      EXPECT_FLOAT_EQ(kParts[i].specular[c], p[i].specular[c]);
    }
    EXPECT_FLOAT_EQ(kParts[i].shininess, p[i].shininess);
  }
}

TEST(Mesh, SampleRowsBeginTheirParts) {
  const MeshPart* p = builtParts();
  ASSERT_NE(nullptr, p);
  struct Row {
    int part, vertex;
    float v[6];
  };
  const Row rows[] = {
      {0, 0, {2.963f, -0.646f, 0.613f, 1, 0, 0}},
      {0, 1, {2.963f, 0.646f, 0.613f, 1, 0, 0}},
      {1, 0, {0.381f, 0.771f, 1.376f, 0, 0, 1}},
      {3, 0, {1.456f, 0.697f, 1.272f, -1, 0, 0}},
  };
  for (const Row& r : rows)
    for (int c = 0; c < 6; ++c)
      EXPECT_FLOAT_EQ(r.v[c], p[r.part].vertices[r.vertex][c]) << r.part << " " << c;
  struct Tri {
    int part, a, b, c;
  };
  for (const Tri& t : {Tri{0, 29, 8, 9}, Tri{1, 0, 1, 5}, Tri{3, 2, 4, 3}}) {
    EXPECT_EQ(t.a, p[t.part].triangles[0][0]);
    EXPECT_EQ(t.b, p[t.part].triangles[0][1]);
    EXPECT_EQ(t.c, p[t.part].triangles[0][2]);
  }
}

TEST(Mesh, IndicesNormalsAndExtent) {
  const MeshPart* p = builtParts();
  ASSERT_NE(nullptr, p);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < MESH_PART_COUNT; ++i) {
    float plo[3] = {1e9f, 1e9f, 1e9f}, phi[3] = {-1e9f, -1e9f, -1e9f};
    std::vector<int> used(p[i].vertexCount, 0);
    for (int t = 0; t < p[i].triangleCount; ++t)
      for (int k = 0; k < 3; ++k) {
        const int v = p[i].triangles[t][k];
        ASSERT_GE(v, 0);
        ASSERT_LT(v, p[i].vertexCount);
        used[v] = 1;
      }
    for (int v = 0; v < p[i].vertexCount; ++v) {
      const float* d = p[i].vertices[v];
      EXPECT_EQ(1, used[v]) << "part " << i << " vertex " << v << " is in no triangle";
      EXPECT_NEAR(1.0, std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]), 1e-3) << i << " " << v;
      for (int c = 0; c < 3; ++c)
        plo[c] = std::min(plo[c], d[c]), phi[c] = std::max(phi[c], d[c]);
    }
    if (i == 0) {
      for (int c = 0; c < 3; ++c)
        lo[c] = plo[c], hi[c] = phi[c];
    } else {
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(plo[c], lo[c]) << "part " << i << " leaves the body's box";
        EXPECT_LE(phi[c], hi[c]) << "part " << i << " leaves the body's box";
      }
    }
  }
  const float wantLo[3] = {-0.738f, -0.939f, 0.392f}, wantHi[3] = {3.231f, 0.943f, 2.003f};
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(wantLo[c], lo[c]);
    EXPECT_FLOAT_EQ(wantHi[c], hi[c]);
  }
  // Scaled, about 278 x 132 x 112 pattern units.
  EXPECT_NEAR(278, (hi[0] - lo[0]) * meshScale, 1);
  EXPECT_NEAR(132, (hi[1] - lo[1]) * meshScale, 1);
  EXPECT_NEAR(112, (hi[2] - lo[2]) * meshScale, 1);
}

TEST(Mesh, DataIsWhatTheGeneratorWrites) {
  const std::string src = BIVISTA_SOURCE_DIR;
  const std::string cmd = "/usr/bin/python3 " + src + "/vision/tools/make_mesh.py -";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string generated;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    generated.append(buf, n);
  ASSERT_EQ(0, pclose(pipe));
  std::ifstream f(src + "/vision/mesh_data.cpp", std::ios::binary);
  std::stringstream committed;
  committed << f.rdbuf();
  EXPECT_EQ(committed.str(), generated);
}

TEST(Mesh, FirstDrawBuildsThePartListAndLaterDrawsReuseIt) {
  OsmesaContext gl;
  ASSERT_TRUE(gl.ok());
  meshReset();
  EXPECT_EQ(nullptr, meshParts());
  drawMesh();
  const MeshPart* first = meshParts();
  ASSERT_NE(nullptr, first);
  drawMesh();
  EXPECT_EQ(first, meshParts());
  EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST(Mesh, DrawSendsEveryCornerScaledAndInOrder) {
  OsmesaContext gl;
  ASSERT_TRUE(gl.ok());
  // A projection that keeps model x and y as window pixels: corners can be
  // read back exactly through feedback.
  glViewport(0, 0, 320, 240);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 320, 0, 240, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(60, 100, 0);
  std::vector<GLfloat> fb(4 * 3 * 3000 + 3000);
  glFeedbackBuffer(GLsizei(fb.size()), GL_3D, fb.data());
  glRenderMode(GL_FEEDBACK);
  drawMesh();
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0);
  const MeshPart* p = meshParts();
  ASSERT_NE(nullptr, p);
  int polygons = 0, corners = 0, mismatches = 0;
  int part = 0, tri = 0;
  for (GLint i = 0; i < used;) {
    ASSERT_EQ(GL_POLYGON_TOKEN, GLint(fb[i]));
    const int n = int(fb[i + 1]);
    ASSERT_EQ(3, n);
    while (tri >= p[part].triangleCount)
      ++part, tri = 0;
    for (int k = 0; k < 3; ++k) {
      const float* v = p[part].vertices[p[part].triangles[tri][k]];
      const float wx = fb[i + 2 + 3 * k], wy = fb[i + 3 + 3 * k];
      if (std::fabs(wx - (60 + v[0] * meshScale)) > 0.01f ||
          std::fabs(wy - (100 + v[1] * meshScale)) > 0.01f)
        ++mismatches;
      ++corners;
    }
    ++tri, ++polygons;
    i += 2 + 3 * n;
  }
  EXPECT_EQ(784, polygons);
  EXPECT_EQ(2352, corners);
  EXPECT_EQ(0, mismatches);
}

} // namespace
