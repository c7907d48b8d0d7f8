// Runs a fuzz target over every file in the given directories, or over
// inputs it makes itself when a directory is empty or missing: a plain
// regression run of the target without libFuzzer.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    if (DIR* dir = opendir(argv[i])) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') runs += RunFile(std::string(argv[i]) + "/" + entry->d_name);
      }
      closedir(dir);
    }
  }
  // Random inputs of many sizes, the same every run.
  std::mt19937 random(20261213);
  for (int n = 0; n < 2000; ++n) {
    std::string bytes(random() % 512, '\0');
    for (auto& b : bytes) b = char(random());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++runs;
  }
  std::printf("%d inputs replayed\n", runs);
  return 0;
}
