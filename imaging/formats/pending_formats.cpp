// Formats whose modules are not written yet. Each factory below makes an
// object with the format's registration fields that recognises no file
// (Open and New answer 3), so the registry's order and extension rules are
// complete now. A format module that lands defines its own factory and
// removes its line here.
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"

#include <new>

namespace {
class ZqFormatPending : public ZqFileFormat {
public:
  using ZqFileFormat::ZqFileFormat;
  int Open(const char*) override { return ZQ_ERR_FORMAT; }
  int New(const char*) override { return ZQ_ERR_FORMAT; }
  void Close() override {}
  void* Handle() override { return nullptr; }
  int ReadImageInfo(int) override { return ZQ_ERR_FORMAT; }
  int ReadImageData(void*) override { return ZQ_ERR_FORMAT; }
  int WriteImageInfo() override { return ZQ_ERR_FORMAT; }
  int WriteImageData(const void*) override { return ZQ_ERR_FORMAT; }
  int CanWriteImage(const char*, int, int) override { return ZQ_ERR_FORMAT; }
};

ZqFileFormat* pending(const char* name, const char* description, const char* extensions,
                      int several) {
  return new (std::nothrow) ZqFormatPending(name, description, extensions, nullptr, 0, several);
}
} // namespace
