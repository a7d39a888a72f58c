// Feeds every file of the given corpus folders (or files) to the fuzz target once, as the
// fuzzer would, so a kept corpus replays as an ordinary test without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as with libFuzzer: a target's one-time set-up.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const fs::path& where) {
  std::vector<fs::path> out;
  if (fs::is_regular_file(where)) out.push_back(where);
  if (fs::is_directory(where))
    for (const auto& e : fs::directory_iterator(where))
      if (e.is_regular_file() && e.path().filename().string().front() != '.')
        out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  size_t fed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<fs::path> files = inputs(argv[i]);
    if (files.empty()) {
      std::fprintf(stderr, "replay: nothing to feed in %s\n", argv[i]);
      return 1;
    }
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
      std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++fed;
    }
  }
  std::fprintf(stderr, "replay: %zu inputs, no finding\n", fed);
  return fed > 0 ? 0 : 1;
}
