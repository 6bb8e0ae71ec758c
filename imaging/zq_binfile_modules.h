// The stream modules behind ZqBinFile, made by index of the module table.
#pragma once

#include "imaging/zq_binfile.h"

ZqBinFileBase* zqBinFileSystemCreate();
ZqBinFileBase* zqBinFileSystemHandleCreate();
ZqBinFileBase* zqBinFileStdioCreate();
ZqBinFileBase* zqBinFileMemoryCreate();
ZqBinFileBase* zqBinFileSubCreate();
