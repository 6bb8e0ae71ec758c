/* Video capture of the imaging library: a ZqCapture object per camera lists
   the video capture devices, connects one into a capture graph ending in the
   sample grabber, lists and switches its formats, offers its configuration
   dialogs, starts and stops capture, and hands out the newest frame.

   Results: operations give 1 or 0 (or a pointer or null); where a setting is
   both queried and set by one call, -1 queries it. Every run and stop of the
   graph is followed by a 200 ms pause for the driver to settle. When a
   connect, a live switch, a format switch or a frame-size change fails,
   zqFailReason() (imaging/zq.h) says why in words a user can act on (the
   camera is in use by another program, no permission and the group to
   join, no pictures, no readable format and those the camera offers,
   unplugged); the reason is per thread.

   Threads: every call runs on the thread that owns the object, one call at
   a time per object; the device list is process-wide and unlocked, so list
   and name devices from one thread. Only the frame calls (zqCaptureFrame,
   zqCaptureOneFrame) read what the device's streaming thread delivers, under
   the object's own lock, and never wait for that lock.

   Ownership: each object belongs to the caller from zqCaptureCreate to
   zqCaptureDestroy and owns its graph, its device and its frame copy. Texts
   it returns (device and dialog names) belong to the library.

   C and C++ alike. */
#ifndef IMAGING_CAPTURE_ZQ_CAPTURE_H
#define IMAGING_CAPTURE_ZQ_CAPTURE_H

#include "bivista/export.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A capture object for one camera; its inside is the library's. */
typedef struct ZqCapture ZqCapture;

/* A configuration dialog: (capture object, owner window) -> 1 or 0. The
   owner is the platform's native window handle (HWND in the Windows-shaped
   layer), or null. */
typedef int (*ZqCaptureDialogFn)(ZqCapture* cap, void* parent);

#define ZQ_CAPTURE_MAX_DEVICES 30
#define ZQ_CAPTURE_NAME_SIZE 160 /* bytes of a device list entry, with its zero */
#define ZQ_CAPTURE_MAX_FORMATS 50
#define ZQ_CAPTURE_MAX_DIALOGS 6
#define ZQ_CAPTURE_DESCRIPTION_SIZE 8 /* bytes a format description needs, with its zero */

/* A new object with no device connected (the caller owns it and frees it
   with zqCaptureDestroy); null when no device is listed or the graph cannot
   be made. Lists the devices first when none are listed. */
BIVISTA_API ZqCapture* zqCaptureCreate(void);
/* Stops capture, releases the device and the graph and frees the object;
   null does nothing. */
BIVISTA_API void zqCaptureDestroy(ZqCapture* cap);

/* Devices listed so far (does not list by itself); 0 before any listing. */
BIVISTA_API int zqCaptureDeviceCount(void);
/* The list entry "<index> - <friendly name>" (the library's text, valid
   until zqCaptureCloseAll), or null when nothing is listed or index is
   outside the list; lists the devices first when none are. */
BIVISTA_API const char* zqCaptureDeviceName(int index);

/* With -1: the connected device's index, or -1. Otherwise 1 when connected
   (or already connected to that device), 0 on failure (zqFailReason says
   why; the object then has no device). Connecting sets the device to a
   format the library converts when another program left it in one it does
   not. */
BIVISTA_API int zqCaptureConnect(ZqCapture* cap, int device);
/* Stops capture and releases the device; the object stays usable. */
BIVISTA_API void zqCaptureDisconnect(ZqCapture* cap);

/* With -1: whether capture is on. Otherwise switches it: 1, or 0 without a
   device or when the graph fails to run (zqFailReason says why). */
BIVISTA_API int zqCaptureLive(ZqCapture* cap, int on);

/* Copies the newest frame not yet taken into data, which holds size bytes
   (width x height x 3 for RGB colour modes, width x height otherwise; see
   zqCaptureGetImageSize). timeoutMs 0 does not wait for a frame; any other
   value waits for the frame event, at most 2 seconds (also with -1).
   1 when a frame was copied, else 0 (data is then untouched). */
BIVISTA_API int zqCaptureFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode,
                               int timeoutMs);
/* One new frame, copied like zqCaptureFrame: while capture is on, the next
   frame of the running stream (the newest one not yet taken, waited for
   when there is none, at most 2 seconds), and capture stays on; while it
   is off, the device runs for exactly one new frame and is off again
   afterwards. 1 when a frame was copied. */
BIVISTA_API int zqCaptureOneFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode);
/* The size of the frames handed out (the frame size set with
   zqCaptureSetFrameSize, else the device's own), 0 x 0 when there is no
   device. Null outputs are skipped. */
BIVISTA_API void zqCaptureGetImageSize(ZqCapture* cap, int* width, int* height);
/* Asks for frames of width x height whatever the device's format (0 x 0:
   the device's own size, the default). A device of another size is cropped
   to that aspect around its centre (a 16:9 picture loses its sides, so
   pixels stay square and the optical centre stays the centre) and averaged
   down by area (never up: a smaller device delivers its own size); it
   stays so across format switches. 1 when the frames now have that size;
   0 when the device's frames are smaller (capture goes on at their own
   size), or the graph cannot be rebuilt (the device is released then);
   zqFailReason says why. */
BIVISTA_API int zqCaptureSetFrameSize(ZqCapture* cap, int width, int height);
/* Frames a second the connected device delivers at its format in use; 0
   when there is no device or it does not say. */
BIVISTA_API double zqCaptureFrameRate(ZqCapture* cap);
/* 1 when the connected device has gone (unplugged): it delivers no more
   frames and cannot be made live again; connect anew once it is back. */
BIVISTA_API int zqCaptureDeviceLost(ZqCapture* cap);

/* The number of listed formats (at most ZQ_CAPTURE_MAX_FORMATS); 0 without
   a device. */
BIVISTA_API int zqCaptureFormatCount(ZqCapture* cap);
/* Format index's size and subtype name ("RGB24", "YUY2" ...) into
   description (ZQ_CAPTURE_DESCRIPTION_SIZE bytes of the caller's); 0 when
   index is not listed or the device refuses. Null outputs are skipped. */
BIVISTA_API int zqCaptureGetFormat(ZqCapture* cap, int index, int* width, int* height,
                                   char* description);
/* With -1: the format in use (-1 when none matches). Otherwise 1 when
   switched to format index (and to the fastest frame rate it offers up to
   30 a second), 0 when it is not listed or switching failed (zqFailReason
   says why). */
BIVISTA_API int zqCaptureSetFormat(ZqCapture* cap, int index);

/* The number of configuration dialogs the device offers (at most
   ZQ_CAPTURE_MAX_DIALOGS); 0 without a device. */
BIVISTA_API int zqCaptureDialogCount(ZqCapture* cap);
/* The dialog's menu name (the library's text, valid while the device stays
   connected), or null when index is not a listed dialog. */
BIVISTA_API const char* zqCaptureDialogName(ZqCapture* cap, int index);
/* Shows the dialog modally over parent (a native window handle, or null)
   on the calling thread: its result, 0 when index is not a listed dialog. */
BIVISTA_API int zqCaptureShowDialog(ZqCapture* cap, int index, void* parent);

/* Forgets the process-wide device list, so that the next use lists again.
   For the library's close; no capture object may be alive. */
BIVISTA_API void zqCaptureCloseAll(void);

#ifdef __cplusplus
}
#endif

#endif
