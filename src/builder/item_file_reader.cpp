// The reader of item files: their two index lines, mostly from the first block alone.
#include "builder/item_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/host_file.h"
#include "shared/line_reader.h"

namespace nelk {
namespace {

// The file's bytes for a LineReader: the block read already, then the rest
// of the file from where that read left it.
class BlockThenFile final : public ByteSource {
 public:
  BlockThenFile(std::string_view block, HostFile& file)
      : block_(block), rest_(block), file_(file) {}

  size_t Read(char* buffer, size_t size) override {
    if (rest_.empty()) return file_.Read(buffer, size);
    const size_t n = std::min(size, rest_.size());
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

  void Seek(uint64_t offset) override {
    rest_ = block_.substr(static_cast<size_t>(std::min<uint64_t>(offset, block_.size())));
    file_.Seek(std::max<uint64_t>(offset, block_.size()));
  }

 private:
  std::string_view block_;
  std::string_view rest_;
  HostFile& file_;
};

}  // namespace

ItemFileReader::ItemFileReader(ItemMode mode)
    : mode_(mode), block_(std::make_unique_for_overwrite<char[]>(kItemFirstBlockSize)) {}

ItemLines ItemFileReader::Read(const ItemLibrary& library, const DirectoryHandle& directory,
                               const std::string& hostName) {
  HostFile file = HostFile::OpenItemIn(library, directory, hostName);
  const std::string_view block(block_.get(), file.Read(block_.get(), kItemFirstBlockSize));
  if (std::optional<ItemLines> lines = ItemLinesOfFirstBlock(block, mode_)) {
    return std::move(*lines);
  }
  BlockThenFile source(block, file);
  LineReader lines(source);
  return ReadItemLines(lines, mode_);
}

}  // namespace nelk
