// Every tuning constant of the pipeline, stage by stage, with its unit.
// "Fixed" marks a value the pipeline's definition sets (changing it changes
// what the pipeline is); the others were tuned on the test scenes and the
// benchmark and may be tuned again, with the suites as the judge.
// Pixels (px) are frame pixels; "units" are the model file's units.
#pragma once

// ---- Sliders, cells and the right camera (fixed)
// The sliders' mapping: 49 s + 1, so 1 to 50.
inline constexpr float sliderScale = 49.0f, sliderOffset = 1.0f;
// Extraction's cells, for both cameras (px, square). Fixed: 10.
inline constexpr int cellSize = 10;
// The right camera's edge threshold (slider units; the strongest responses
// only) and segment ratio. Fixed: 230 and 20.
inline constexpr int rightEdgeThreshold = 230;
inline constexpr float rightSegmentRatio = 20.0f;
// Both cameras extract with the plain collinearity (factor). Fixed: 1.
inline constexpr float segmentCosFactor = 1.0f;

// ---- Segments
// Runs merge within this cosine (about 4.4 degrees), times the caller's
// factor. Fixed: 0.997.
inline constexpr float baseCollinearityCos = 0.997f;
// A cell is a line cell only with an edge weight of at least this (sum of
// edge bytes / 16). Fixed: 5.
inline constexpr double minCellWeight = 5;

// ---- Edges relative to the light (contrast.h)
// The share of the cells with lines whose local contrast (the strongest
// ridge within a cell of them) counts as the best light of the frame, in
// which the slider's threshold holds as tuned.
inline constexpr float contrastLitShare = 0.15f;
// The floor: this many times the noise of the Laplacian, estimated from the
// frame itself, and never below contrastMinimumFloor (Laplacian units).
inline constexpr float contrastNoiseFactor = 3.0f;
inline constexpr float contrastMinimumFloor = 48.0f;
// Across a ridge at contrastSideDistance px, each side must be darker than
// the ridge by at least this share of the other side's difference.
inline constexpr float contrastSideBalance = 0.3f;
inline constexpr int contrastSideDistance = 2;
// The threshold is never above this share of the best lines' contrast
// (the reference of contrastLitShare), so that a faint print is read at
// the sliders tuned on a normal one.
inline constexpr float contrastFaintShare = 0.75f;
// A line smeared by motion blur: its centre above the mean of the places
// contrastWideSide px to either side by contrastWideFactor times the noise.
inline constexpr float contrastWideSide = 5.0f;
inline constexpr float contrastWideFactor = 2.0f;

// ---- Interpretation search
// Parallelism: vertical differences stretched by this (times the caller's
// stretch), and parallel above this squared cosine (times its factor).
// Fixed: 2 and 0.65.
inline constexpr float baseParallelStretch = 2.0f;
inline constexpr float baseParallelCos2 = 0.65f;
// An image end closer to a line than sqrt(imageOnLine2) px lies on it
// (px^2, times the line's squared length); a model end within the absolute
// squared bound modelOnLine2 (units^2 times squared length). Fixed: 5 and
// 1e-7.
inline constexpr float imageOnLine2 = 5.0f;
inline constexpr float modelOnLine2 = 1e-7f;
// A model line runs along an axis when its ends differ by less than this
// across it (units). Fixed: 1e-5.
inline constexpr float modelAxisTolerance = 1e-5f;
// A labelling is scored with at least this many point pairs of more than
// searchMinScoreLines lines. Fixed: 8 and 4.
inline constexpr int searchMinScorePairs = 8;
inline constexpr int searchMinScoreLines = 4;
// The largest distance (px) between a measured and a fitted intersection
// that a labelling may show and still be consistent.
inline constexpr float searchPairTolerance = 3.0f;
// The largest distance (px) of a segment's ends from its model line as the
// branch's first and second kept homography project it.
inline constexpr float searchLineTolerance[2] = {8.0f, 4.0f};

// ---- Tracking and the check of a placement
// Tracking holds while at least this many point pairs remain. Fixed: 6.
inline constexpr int minTrackingPairs = 6;
// A placement explains the picture when its found lines lie within
// trackMaxRms (RMS, px) and trackMaxWorst (largest, px) of its homography's
// projection, and at least trackMinFoundShare of the lines in view are
// found. Real paper is not flat: a sheet whose best flat picture lies
// within 2 px of its lines must pass (a wrong labelling misses by a line's
// spacing, 6 px and more).
inline constexpr float trackMaxRms = 1.2f, trackMaxWorst = 2.5f, trackMinFoundShare = 0.8f;
// Bands (half-widths in px) of the two passes: the first catches the motion
// since the last frame, the second measures around the homography of the
// first. Lines shorter than trackMinLength px in view, or with fewer than
// trackMinSamples places clear of crossing lines, are not measured.
inline constexpr float trackFirstBand = 6.0f, trackSecondBand = 2.5f, trackMinLength = 20.0f;
inline constexpr int trackMinSamples = 8;
// The narrow pass measures every place (px) of a line shorter than this in
// view, and one place in k of a longer one, one more for each trackLongLine
// px.
inline constexpr int trackLongLine = 64;
// How far (px) a line may lie from its prediction for the narrow pass alone
// to measure it: well inside trackSecondBand.
inline constexpr double trackPredictionHeld = 1.0;
// And the narrow pass alone is kept only when no line strays from the
// others' homography by more than this (px).
inline constexpr double trackCleanWorst = 0.5;
// A line is measured only where it keeps trackFrameMargin px inside the
// frame, and only at places trackCrossingKeepOut px beyond the band from
// every crossing line.
inline constexpr double trackFrameMargin = 3, trackCrossingKeepOut = 2.5;
// Lines are dropped, the farthest first, until none lies farther than
// trackOutlierFactor x trackMaxWorst from the homography of the others.
inline constexpr double trackOutlierFactor = 2.0;

// ---- Acquisition: first guesses (guess.h)
// Shorter segments (px) take no part in a guess.
inline constexpr double guessMinLength = 15;
// How far (px) a line's position along a transversal may be off, at least;
// it grows by guessToleranceGrowth px a px of distance from the piece (per
// its length), up to guessToleranceCap times the least.
inline constexpr double guessPositionTol = 3;
inline constexpr double guessToleranceGrowth = 0.8;
inline constexpr double guessToleranceCap = 3;
// Nearest to farthest end of the pattern (depth ratio), at most.
inline constexpr double guessMaxDepthRatio = 8;
// Two pieces lie on one line when the shorter's ends are within this (px)
// of the longer's line, and their positions along a transversal within
// guessSamePosition (px).
inline constexpr double guessOneLineGap = 2;
inline constexpr double guessSamePosition = 4;
// A segment crosses a transversal when the sine of their angle is above this.
inline constexpr double guessMinCrossingSine = 0.25;
// Families: directions within guessBinSpread degrees of a bin count to it,
// the two families lie at least guessFamilySeparation degrees apart, and a
// segment within guessFamilyReach degrees of a family's direction is one of
// it.
inline constexpr double guessBinSpread = 15, guessFamilySeparation = 30, guessFamilyReach = 40;
// A family matched by at least this many lines counts as nearly whole.
inline constexpr int guessWholeFamily = 5;
// The pairs a first fit leaves farther than this (px) are left out of the
// second fit.
inline constexpr double guessRefitGap = 3;
// Share of the projected model the segments must cover for a guess to be
// checked: the outer box of a small pattern, whose inner lines lie too close
// together to be extracted, covers a little less than half.
inline constexpr double guessMinSupport = 0.4;
// A segment supports a projected line when both its ends lie within this
// (px) of it; a line counts as supported when that covers guessLineSupport
// of it in view, and a guess needs guessMinLinesSupported such lines.
inline constexpr double guessSupportGap = 3;
inline constexpr double guessLineSupport = 0.4;
inline constexpr int guessMinLinesSupported = 4;
// Two guesses whose corners project within this (px) are the same.
inline constexpr double guessSamePlacement = 2;

// ---- Acquisition: checking and the carried search (acquire.h)
// Guesses checked against the edges in one frame, at most.
inline constexpr int acquireGuessChecks = 8;
// A guess or a labelling met on the way must find this share of the lines
// in view in each direction of the model on its own.
inline constexpr double acquireFamilyShare = 0.9;
// Nodes of the carried search walked in one frame, at most, in chunks of
// acquireChunkNodes (after each the work so far is counted).
inline constexpr long acquireSearchSlice = 60000;
inline constexpr long acquireChunkNodes = 5000;
// The work of one frame's share of the search: a node counts 1, a
// homography fitted on the way acquireFitWork (it costs about that many
// nodes' time).
inline constexpr long acquireSearchWork = 160000;
inline constexpr long acquireFitWork = 40;
// Labellings of the search checked against the edges in one frame, at most.
inline constexpr int acquireSearchChecks = 4;
// A machine too slow for the work also ends the share after this many
// milliseconds of the thread's own processor time (which another busy
// process sharing the processor does not stretch, so the same frames are
// placed at the same frames beside a load); the work costs about 10 ms on
// a quiet machine of 2026 and up to 27 ms on one whose every core is
// shared (bench/vision), so it ends the share well before. A share never runs past
// acquireSearchWallMillis of the wall clock, three of the camera's frames, whatever the load.
inline constexpr double acquireSearchMillis = 50.0;
inline constexpr double acquireSearchWallMillis = 100.0;
// A carried segment's place in the next frame: a segment within
// acquireMoveGap px of its line, within acquireMoveSine (sine, about 6
// degrees) of its direction and at least acquireMoveLength of its length.
// The carried search goes on while acquireMoveShare of its segments of at
// least acquireMoveLongSegment px are found again.
inline constexpr double acquireMoveGap = 5, acquireMoveSine = 0.105, acquireMoveLength = 0.3;
inline constexpr double acquireMoveLongSegment = 20, acquireMoveShare = 0.75;
// The picture's shift since the carried search's frame is looked for
// within acquireMoveReach px; under it a segment counts as found again
// when its middle lies within acquireShiftFit px of the other's line.
inline constexpr double acquireMoveReach = 12, acquireShiftFit = 1.5;

// ---- Homography, calibration and camera
// The linear solvers fail on a row scale or pivot below this. Fixed: 1e-10.
inline constexpr float solverPivot = 1e-10f;
// The calibration grid over the model's box (columns, rows). Fixed: 7 x 9.
inline constexpr int gridColumns = 7, gridRows = 9;
// The projection's near plane (units). Fixed: 100.
inline constexpr float nearPlane = 100.0f;
// Largest camera residual (px, grid points against the homography) that
// still counts as calibrated: a sagging sheet's homography is no plane's
// picture, by about as much as its lines are off a flat fit.
inline constexpr float cameraResidualLimit = 3.0f;
// A view whose pattern normal lies within faceOnTiltDeg (degrees) of the
// camera's axis is too close to face-on for one view to fix the focal
// length: its pose is solved with the focal length the session has
// settled on, the median of the last focalHistory calibrations of views
// beyond that tilt, or before any, nominalFocalWidths frame widths (px).
// Before any such view the nominal focal length is a guess, and Tsai's
// step is trusted down to faceOnTiltFirstDeg.
inline constexpr float faceOnTiltDeg = 20.0f, faceOnTiltFirstDeg = 8.0f;
inline constexpr int focalHistory = 15;
inline constexpr float nominalFocalWidths = 1.0f;
// Tsai's near-zero test of U1..U5. Fixed: 1e-8.
inline constexpr float tsaiEps = 1e-8f;
