// A camera side's capture device: connecting it, its frame buffers, its
// configuration dialogs, the controls that follow its state, starting and
// stopping capture, continuous or one-frame mode, and its release.
#pragma once

struct CameraSide;
struct ZqCapture;
struct VokElement;

// How long a step waits for a device's next frame; a stalled device costs
// at most this per step.
constexpr int APP_FRAME_WAIT_MS = 100;
// A live side that has given no new frame for this long is said to give no
// pictures.
constexpr unsigned int APP_NO_PICTURES_MS = 3000;

// 1 when the side's capture object is connected to a device.
int appSideConnected(const CameraSide* side);
// 1 when the side's capture object is running.
int appSideLive(const CameraSide* side);

// Connects the side to a device; 1 when it is connected and live.
int appConnectSide(CameraSide* side);
// The device to connect: index 0 when only one is listed, else the user's
// choice; -1 when cancelled.
int appChooseDevice();
// The last listed format of 320 x 240; without one, the mode of at least
// 320 x 240 whose aspect is nearest to 4:3, the smallest of those (its frames
// are cropped to 4:3 and averaged down); -1 when the device has neither.
int appChooseFormat(ZqCapture* capture);
// Makes the side's two frame buffers for its capture object's frame size;
// 0 (after the message) when there is no object or the size is not the one
// the program works with.
int appAllocFrameBuffers(CameraSide* side);
// After a configuration dialog: frames of 320 x 240 get their buffers;
// any other size is refused, with a message saying which size works, and
// the device goes back to `format` (the one in use before, or else any of
// 320 x 240) so capture goes on. 0 when it cannot go back.
int appKeepFrameSize(CameraSide* side, int format);
// Shows one of the device's configuration dialogs.
void appConfigureSide(CameraSide* side);
// The ACTIVE states of the controls that follow the side, and the idle step.
void appUpdateSideControls(CameraSide* side);
// A side whose device has gone (unplugged) is let go: the console says so,
// its recordings are closed complete, its capture object is destroyed (its
// buffers stay, so its views keep the last frame), its controls follow and,
// when no side is left, the idle step ends. Connect takes the device again
// once it is back. 1 when the side was let go.
int appSideLostCheck(CameraSide* side);
// Destroys the side's capture object, then frees its buffers.
void appReleaseSide(CameraSide* side);

int itfConnectLeft_cb(VokElement* element);
int itfConnectRight_cb(VokElement* element);
int itfConfigureLeft_cb(VokElement* element);
int itfConfigureRight_cb(VokElement* element);
// The capture toggle (and the menu's "Start/Stop"): stops or restarts both sides.
int itfCapture_cb(VokElement* element, int state);
// The capture-type toggle: continuous or one frame per step.
int itfTypeOfCapture_cb(VokElement* element, int state);
