// The fixed names of the format factories the registry calls. Each is
// defined by its format's module in imaging/formats/.
#pragma once

class ZqFileFormat;

ZqFileFormat* zqFormatAviCreate();
ZqFileFormat* zqFormatTiffCreate();
ZqFileFormat* zqFormatJpegCreate();
ZqFileFormat* zqFormatPngCreate();
ZqFileFormat* zqFormatGifCreate();
ZqFileFormat* zqFormatBmpCreate();
ZqFileFormat* zqFormatRasCreate();
ZqFileFormat* zqFormatOmlCreate();
ZqFileFormat* zqFormatSgiCreate();
ZqFileFormat* zqFormatPcxCreate();
ZqFileFormat* zqFormatTgaCreate();
ZqFileFormat* zqFormatPnmCreate();
ZqFileFormat* zqFormatIcoCreate();
ZqFileFormat* zqFormatKrnCreate();
