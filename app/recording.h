// AVI recording of a side's two streams, live (processed 0) and processed
// (processed 1): started and stopped by the stream's save toggle, one
// frame appended per idle step, closed at shut-down.
#pragma once

struct CameraSide;
struct VokElement;

// Starts or stops one stream's recording; returns -2.
int appToggleRecording(CameraSide* side, int processed);
// Appends the stream's frame buffer when the stream is recorded and the
// buffer holds a whole frame: a copy is queued for the stream's writer
// thread (waiting while it is a few frames behind). ZQ_ERR_DATA for a buffer
// refused, else the first failed write of the stream so far or ZQ_ERR_NONE.
int appAppendRecording(CameraSide* side, int processed);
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
