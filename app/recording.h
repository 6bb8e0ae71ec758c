// AVI recording of a side's two streams, live (processed 0) and processed
// (processed 1): started and stopped by the stream's save toggle, one
// frame appended per idle step, closed at shut-down.
#pragma once

struct CameraSide;
struct VokElement;

// Starts or stops one stream's recording; returns -2.
int appToggleRecording(CameraSide* side, int processed);
// Appends the stream's frame buffer when the stream is recorded and the
// buffer holds a whole frame; the append's result.
int appAppendRecording(CameraSide* side, int processed);
// Closes the stream's file when it is recorded, so the video is complete.
void appStopRecording(CameraSide* side, int processed);

// The four save toggles' actions (element, new state).
int itfSaveFileLeft_cb(VokElement* element, int state);
int itfSaveFileRight_cb(VokElement* element, int state);
int itfSaveFileLeftProcessed_cb(VokElement* element, int state);
int itfSaveFileRightProcessed_cb(VokElement* element, int state);
