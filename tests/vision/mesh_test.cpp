// The built-in mesh: its parts, sample rows and extent, the lazy part list,
// the generator that made its data, and what drawMesh sends to GL: the same
// picture and after-state as the corners sent one call at a time.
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

// Expected counts and material of one part, written out by hand so that a change in the mesh data
// shows up as a failure until it is repeated here.
struct PartRow {
  int vertices, triangles;
  float diffuse[3], specular[3], shininess;
};
// Rows stand in the order of the part list, and the index is the part number. The triangle counts
// add up to 590 + 36 + 150 + 4 + 4 = 784, the polygon total that the feedback test expects.
const PartRow kParts[MESH_PART_COUNT] = {
    {786, 590, {0.5216f, 0.5059f, 0.3255f}, {0.9f, 0.9f, 0.9f}, 0.31f},
    {72, 36, {0.3765f, 0.3882f, 0.3451f}, {0.9f, 0.9f, 0.9f}, 0.1f},
    {110, 150, {0.1333f, 0.1333f, 0.1333f}, {1.0f, 1.0f, 1.0f}, 0.22f},
    {6, 4, {0.2627f, 0.2627f, 0.2627f}, {1.0f, 1.0f, 1.0f}, 0.18f},
    {8, 4, {0.58f, 0.68f, 0.58f}, {0.9f, 0.9f, 0.9f}, 0.82f},
};

// The list is null until something builds it, so meshInit has to come before meshParts. The tests
// need no GL context for this.
const MeshPart* builtParts() {
  meshInit();
  return meshParts();
}

TEST(Mesh, PartsHaveTheirCountsAndColours) {
  const MeshPart* p = builtParts();
  // Stops the test here, because the loop below would read through a null pointer.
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

// Pins a few known rows by value, so reordered parts, vertices or triangle corners are noticed
// even when the counts still agree.
TEST(Mesh, SampleRowsBeginTheirParts) {
  const MeshPart* p = builtParts();
  ASSERT_NE(nullptr, p);
  // A vertex row is six floats, the position and then the normal: part 0 starts at (2.963, -0.646,
  // 0.613) facing (1, 0, 0).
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
  // The corner order matters as well as the set of corners: part 0 must begin with vertices 29, 8,
  // 9 in that sequence, since another order could turn the triangle's winding round.
  for (const Tri& t : {Tri{0, 29, 8, 9}, Tri{1, 0, 1, 5}, Tri{3, 2, 4, 3}}) {
    EXPECT_EQ(t.a, p[t.part].triangles[0][0]);
    EXPECT_EQ(t.b, p[t.part].triangles[0][1]);
    EXPECT_EQ(t.c, p[t.part].triangles[0][2]);
  }
}

TEST(Mesh, IndicesNormalsAndExtent) {
  const MeshPart* p = builtParts();
  ASSERT_NE(nullptr, p);
  // The limits start inside out, low at 1e9 and high at -1e9, so the first vertex compared
  // replaces both.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < MESH_PART_COUNT; ++i) {
    float plo[3] = {1e9f, 1e9f, 1e9f}, phi[3] = {-1e9f, -1e9f, -1e9f};
    std::vector<int> used(p[i].vertexCount, 0);
    for (int t = 0; t < p[i].triangleCount; ++t)
      for (int k = 0; k < 3; ++k) {
        const int v = p[i].triangles[t][k];
        // Both bounds are asserted before the write to used[v], because a bad index would
        // otherwise write outside the vector.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, p[i].vertexCount);
        used[v] = 1;
      }
    for (int v = 0; v < p[i].vertexCount; ++v) {
      const float* d = p[i].vertices[v];
      EXPECT_EQ(1, used[v]) << "part " << i << " vertex " << v << " is in no triangle";
      // The normals go to GL as they are and drawLit does not enable GL_NORMALIZE, so a length
      // other than 1 would change the brightness of the lit picture.
      EXPECT_NEAR(1.0, std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]), 1e-3) << i << " " << v;
      for (int c = 0; c < 3; ++c)
        plo[c] = std::min(plo[c], d[c]), phi[c] = std::max(phi[c], d[c]);
    }
    // Part 0 sets the box and the later parts are held to it, so it has to be visited first. As no
    // other part may leave it, lo and hi are also the extent of the whole mesh.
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
  // The three sizes agree on a scale near 70: the unscaled extents 3.969, 1.882 and 1.611 become
  // about 277.8, 131.7 and 112.8, each within the tolerance of 1.
  EXPECT_NEAR(132, (hi[1] - lo[1]) * meshScale, 1);
  EXPECT_NEAR(112, (hi[2] - lo[2]) * meshScale, 1);
}

// Runs the generator and compares its standard output with the source file byte for byte, so
// editing either one alone fails here.
TEST(Mesh, DataIsWhatTheGeneratorWrites) {
  const std::string src = BIVISTA_SOURCE_DIR;
  const std::string cmd = "/usr/bin/python3 " + src + "/vision/tools/make_mesh.py -";
  // popen succeeds even when the script cannot be run, as the shell starts first; that failure
  // shows in the exit status that pclose returns.
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string generated;
  char buf[4096];
  size_t n;
  // Reads to the end of the output before pclose, so the script can finish writing and is not
  // stopped by a pipe closed early.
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
  // Another test in the same process may already have built the list, so it is dropped first to
  // make the next draw the one that builds it.
  meshReset();
  EXPECT_EQ(nullptr, meshParts());
  drawMesh();
  const MeshPart* first = meshParts();
  ASSERT_NE(nullptr, first);
  drawMesh();
  // The same address after a second draw shows that the list was kept and not built again.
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
  // The volume is as large as the viewport, so one unit is one pixel. The shift by (60, 100) puts
  // the mesh at about x 8 to 286 and y 34 to 166, inside the window, so clipping neither adds nor
  // removes corners.
  glOrtho(0, 320, 0, 240, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(60, 100, 0);
  // A triangle takes 2 + 3 * 3 = 11 values in GL_3D feedback, so 784 of them need 8624 of these
  // 39000. The buffer has to be handed over before the switch to GL_FEEDBACK.
  std::vector<GLfloat> fb(4 * 3 * 3000 + 3000);
  glFeedbackBuffer(GLsizei(fb.size()), GL_3D, fb.data());
  glRenderMode(GL_FEEDBACK);
  drawMesh();
  // Leaving feedback mode returns the number of values written, or a negative number if the buffer
  // overflowed, which the next check catches too.
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0);
  const MeshPart* p = meshParts();
  ASSERT_NE(nullptr, p);
  int polygons = 0, corners = 0, mismatches = 0;
  int part = 0, tri = 0;
  for (GLint i = 0; i < used;) {
    // A triangle comes back as a polygon token, its corner count, and then x, y, z for each
    // corner.
    ASSERT_EQ(GL_POLYGON_TOKEN, GLint(fb[i]));
    const int n = int(fb[i + 1]);
    ASSERT_EQ(3, n);
    // Moves on to the next part once the current one is used up, so the records are matched with
    // the triangles in list order.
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

// The mesh as glBegin/glEnd with a call per colour, normal and corner.
void drawCornerByCorner() {
  // Reads the list without building it, so the caller must have run meshInit.
  const MeshPart* parts = meshParts();
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < MESH_PART_COUNT; ++i) {
    const MeshPart& p = parts[i];
    // Set once for each part: the current colour holds until the next call, so after the draw it
    // is the last part's diffuse colour.
    glColor3f(p.diffuse[0], p.diffuse[1], p.diffuse[2]);
    for (int t = 0; t < p.triangleCount; ++t)
      for (int k = 0; k < 3; ++k) {
        const float* v = p.vertices[p.triangles[t][k]];
        // The normal goes before its corner, because glVertex takes the current normal along with
        // it.
        glNormal3f(v[3], v[4], v[5]);
        glVertex3f(v[0] * meshScale, v[1] * meshScale, v[2] * meshScale);
      }
  }
  glEnd();
}

// The picture together with the current colour, normal and front material after the draw, so two
// ways of drawing can be compared in what they leave behind as well.
struct Drawn {
  std::vector<uint8_t> pixels;
  GLfloat colour[4], normal[3], diffuse[4], ambient[4];
};

// One lit, smooth-shaded, depth-tested draw as the overlays make it.
Drawn drawLit(void (*draw)()) {
  glViewport(0, 0, OsmesaContext::kWidth, OsmesaContext::kHeight);
  // This background reads back as 51, 77, 102, the values the comparison uses to tell mesh pixels
  // from empty ones.
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  // A colour and a normal set beforehand, so a draw that fails to leave its last ones behind is
  // caught. With GL_COLOR_MATERIAL on, the colour also drives the ambient and diffuse material.
  glColor3f(0.9f, 0.1f, 0.5f);
  glNormal3f(0, 1, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-40, 40, -30, 30, 100, 2000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(-100, -20, -450);
  glRotatef(-60, 1, 0, 0);
  glRotatef(30, 0, 0, 1);
  draw();
  Drawn d;
  d.pixels.resize(size_t(OsmesaContext::kWidth) * OsmesaContext::kHeight * 4);
  glReadPixels(0, 0, OsmesaContext::kWidth, OsmesaContext::kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
               d.pixels.data());
  glGetFloatv(GL_CURRENT_COLOR, d.colour);
  glGetFloatv(GL_CURRENT_NORMAL, d.normal);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, d.diffuse);
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, d.ambient);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  return d;
}

TEST(Mesh, DrawsThePictureAndLeavesTheStateOfTheCornersSentOneByOne) {
  OsmesaContext gl;
  ASSERT_TRUE(gl.ok());
  // drawCornerByCorner does not build the list itself.
  meshInit();
  const Drawn want = drawLit(drawCornerByCorner);
  // The caller's own array, which the mesh must leave as it found it.
  const GLfloat callerVertices[6] = {0, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, callerVertices);
  const Drawn got = drawLit(drawMesh);
  size_t lit = 0, differ = 0;
  for (size_t i = 0; i < want.pixels.size(); i += 4) {
    // Counts the pixels that differ from the background, so that two empty pictures cannot pass as
    // equal.
    lit += want.pixels[i] != 51 || want.pixels[i + 1] != 77 || want.pixels[i + 2] != 102;
    for (size_t c = 0; c < 4; ++c)
      differ += want.pixels[i + c] != got.pixels[i + c];
  }
  EXPECT_GT(lit, 3000u) << "the mesh is in view";
  EXPECT_EQ(0u, differ);
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(want.colour[c], got.colour[c]) << c;
    EXPECT_FLOAT_EQ(want.diffuse[c], got.diffuse[c]) << c;
    EXPECT_FLOAT_EQ(want.ambient[c], got.ambient[c]) << c;
  }
  for (int c = 0; c < 3; ++c)
    EXPECT_FLOAT_EQ(want.normal[c], got.normal[c]) << c;
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  GLvoid* pointer = nullptr;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
  EXPECT_EQ(static_cast<const void*>(callerVertices), pointer);
  GLint size = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
  // The size of 2 is the caller's own, so the mesh has to put back the whole array setting and not
  // just the pointer.
  EXPECT_EQ(2, size);
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

} // namespace
