// Time per overlay and per mesh draw on an OSMesa context of 320 x 240, and
// one frame's overlays on three contexts, one per view, as the application
// repaints them. Peers in the same run: the mesh as one glDrawArrays of the
// same triangles (BM_Mesh_VertexArrays beside BM_Mesh_Ours, our immediate
// mode draw), and the repaint's clear plus glDrawPixels.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vision/camera.h"
#include "vision/mesh.h"
#include "vision/overlay.h"
#include "vision/state.h"

namespace {

constexpr int W = 320, H = 240;

struct View {
  OSMesaContext ctx = nullptr;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(size_t(W) * H * 4);
  View() {
    ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    current();
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
  }
  ~View() {
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(ctx);
  }
  void current() { OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, W, H); }
};

std::vector<uint8_t> picture(size_t(W) * H * 3, 180);

void repaint() {
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, 0, H, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glRasterPos2i(0, 0);
  glDrawPixels(W, H, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
}

LineModel model;

// A tracked frame: 13 labelled lines, 30 segments, 42 pairs, the grid, and
// a calibrated camera about 650 units from an oblique pattern.
void fillState() {
  std::memset(&vision, 0, sizeof vision);
  vision.frameWidth = W, vision.frameHeight = H;
  model.lineCount = 13;
  vision.lineModel = &model;
  vision.tracking = 1;
  for (int i = 0; i < 30; ++i)
    vision.leftSegments[i] = {20.f + 9 * i, 20.f, 40.f + 8 * i, 220.f, 1};
  vision.leftSegmentCount = 30;
  for (int i = 0; i < 13; ++i) {
    vision.interpretedLines[i] = {30.f, 20.f + 15 * i, 290.f, 30.f + 15 * i, 1};
    vision.modelCanvasLines[i] = {32.f, 24.f + 15 * i, 288.f, 24.f + 15 * i, 1};
  }
  for (int i = 0; i < 42; ++i) {
    vision.imagePoints[i] = {30.f + 6 * i, 100.f, 1};
    vision.projectedPoints[i] = {31.f + 6 * i, 101.f, 1};
  }
  vision.pairCount = vision.projectedPointCount = 42;
  for (int i = 0; i < VISION_GRID_POINTS; ++i)
    vision.gridImage[i] = {20.f + 4 * i, 150.f, 1};
  for (int i = 0; i < 30; ++i)
    vision.rightSegments[i] = {20.f, 10.f + 7 * i, 300.f, 15.f + 7 * i, 1};
  vision.rightSegmentCount = 30;
  const double a = 35 * M_PI / 180;
  float R[9] = {1,
                0,
                0,
                0,
                float(std::cos(a)),
                float(-std::sin(a)),
                0,
                float(std::sin(a)),
                float(std::cos(a))};
  float T[3] = {-210, -40, 650};
  cameraPosition(&vision.cameraX, &vision.cameraY, &vision.cameraZ, T, R);
  toGlProjection(420, 100, 1400, W, H, &vision.glProjection);
  toGlModelview(T, R, &vision.glModelview);
}

void finish(benchmark::State& state, View&) {
  glFinish();
  benchmark::ClobberMemory();
  (void)state;
}

void BM_Repaint(benchmark::State& state) {
  View v;
  fillState();
  for (auto _ : state) {
    repaint();
    finish(state, v);
  }
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMicrosecond);

template <int Stage> void BM_UpperLeftStage(benchmark::State& state) {
  View v;
  fillState();
  vision.stage = Stage;
  for (auto _ : state) {
    repaint();
    overlayUpperLeft(W, H);
    finish(state, v);
  }
}
BENCHMARK_TEMPLATE(BM_UpperLeftStage, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpperLeftStage, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpperLeftStage, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UpperLeftStage, 4)->Unit(benchmark::kMicrosecond);

template <int ViewIndex> void BM_LowerLeftView(benchmark::State& state) {
  View v;
  fillState();
  vision.view = ViewIndex;
  for (auto _ : state) {
    repaint();
    overlayLowerLeft(W, H);
    finish(state, v);
  }
}
BENCHMARK_TEMPLATE(BM_LowerLeftView, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_LowerLeftView, 8)->Unit(benchmark::kMicrosecond);

void BM_UpperRight(benchmark::State& state) {
  View v;
  fillState();
  for (auto _ : state) {
    repaint();
    overlayUpperRight(W, H);
    finish(state, v);
  }
}
BENCHMARK(BM_UpperRight)->Unit(benchmark::kMicrosecond);

// The mesh alone in the calibrated camera, lit, after a depth clear.
void meshPass(void (*draw)()) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(vision.glProjection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(vision.glModelview.m);
  glShadeModel(GL_SMOOTH);
  glTranslatef(136.15f, 66.0f, 0.0f);
  draw();
  glShadeModel(GL_FLAT);
  glDisable(GL_LIGHTING);
}

void BM_Mesh_Ours(benchmark::State& state) {
  View v;
  fillState();
  for (auto _ : state) {
    meshPass(drawMesh);
    finish(state, v);
  }
  state.counters["vertices"] = 2352;
}
BENCHMARK(BM_Mesh_Ours)->Unit(benchmark::kMicrosecond);

// Peer: the same corners, normals and colours as client arrays.
std::vector<float> arrayData;
int arrayCount = 0;
void drawMeshArrays() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 9 * sizeof(float), arrayData.data());
  glNormalPointer(GL_FLOAT, 9 * sizeof(float), arrayData.data() + 3);
  glColorPointer(3, GL_FLOAT, 9 * sizeof(float), arrayData.data() + 6);
  glDrawArrays(GL_TRIANGLES, 0, arrayCount);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void BM_Mesh_VertexArrays(benchmark::State& state) {
  View v;
  fillState();
  meshInit();
  arrayData.clear();
  for (int p = 0; p < MESH_PART_COUNT; ++p) {
    const MeshPart& part = meshParts()[p];
    for (int t = 0; t < part.triangleCount; ++t)
      for (int k = 0; k < 3; ++k) {
        const float* d = part.vertices[part.triangles[t][k]];
        const float row[9] = {
            d[0] * meshScale, d[1] * meshScale, d[2] * meshScale, d[3], d[4], d[5],
            part.diffuse[0],  part.diffuse[1],  part.diffuse[2]};
        arrayData.insert(arrayData.end(), row, row + 9);
      }
  }
  arrayCount = int(arrayData.size() / 9);
  for (auto _ : state) {
    meshPass(drawMeshArrays);
    finish(state, v);
  }
  state.counters["vertices"] = arrayCount;
}
BENCHMARK(BM_Mesh_VertexArrays)->Unit(benchmark::kMicrosecond);

// One frame of the heaviest case: stage 4 on the upper-left view, the mesh
// from the fixed viewpoint on the lower-left one and the right segments,
// each on its own context after its repaint, and the right processed view
// (no overlay) repainted on a fourth. The overlays' share is this minus
// four repaints.
void BM_FrameAllViews(benchmark::State& state) {
  View upperLeft, lowerLeft, upperRight, lowerRight;
  fillState();
  vision.stage = 4, vision.view = 8;
  for (auto _ : state) {
    upperLeft.current();
    repaint();
    overlayUpperLeft(W, H);
    glFinish();
    lowerLeft.current();
    repaint();
    overlayLowerLeft(W, H);
    glFinish();
    upperRight.current();
    repaint();
    overlayUpperRight(W, H);
    glFinish();
    lowerRight.current();
    repaint();
    glFinish();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameAllViews)->Unit(benchmark::kMicrosecond);

void BM_FrameRepaintsOnly(benchmark::State& state) {
  View upperLeft, lowerLeft, upperRight, lowerRight;
  fillState();
  for (auto _ : state) {
    for (View* v : {&upperLeft, &lowerLeft, &upperRight, &lowerRight}) {
      v->current();
      repaint();
      glFinish();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameRepaintsOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
