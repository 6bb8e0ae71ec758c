// AVI recording of a side's two streams, live (processed 0) and processed
// (processed 1): started and stopped by the stream's save toggle, one
// frame appended per idle step, closed at shut-down.
#pragma once

#include <string>

struct CameraSide;
struct VokElement;

// Starts or stops one stream's recording; returns -2.
int appToggleRecording(CameraSide* side, int processed);
// Appends the stream's frame buffer when the stream is recorded and the
// buffer holds a whole frame: a copy is queued for the stream's writer
// thread (waiting while it is a few frames behind), to be written as often
// as the recording's clock asks (appRecordingCopies). ZQ_ERR_DATA for a
// buffer refused, else the first failed write of the stream so far or
// ZQ_ERR_NONE.
int appAppendRecording(CameraSide* side, int processed);
// How often a step appends its frame to a recording of `rate` frames a
// second that started at startMs and holds `frames`, at nowMs: once, more
// to catch up when steps fell behind the rate (at most a second's worth),
// none when the file is a frame ahead.
int appRecordingCopies(double startMs, double nowMs, double rate, long frames);
// A stretch of ms in which no step could run: the recordings' clocks stop
// for it.
void appRecordingsHeldUp(unsigned int ms);
// When a write of the stream's recording has failed: the recording ends
// (the file closed complete with the frames written before, the toggle
// off) and the console says which file, why and how many frames it keeps;
// 1 then, with that text in *said for the user, else 0.
int appEndFailedRecording(CameraSide* side, int processed, std::string* said);
// Writes the stream's queued frames and closes its file when it is
// recorded, so the video is complete.
void appStopRecording(CameraSide* side, int processed);
// Both streams of a side stopped so; for a side that stops capturing for
// good.
void appEndRecordings(CameraSide* side);

// The four save toggles' actions (element, new state).
int itfSaveFileLeft_cb(VokElement* element, int state);
int itfSaveFileRight_cb(VokElement* element, int state);
int itfSaveFileLeftProcessed_cb(VokElement* element, int state);
int itfSaveFileRightProcessed_cb(VokElement* element, int state);
