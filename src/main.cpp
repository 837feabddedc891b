// declarix: entry point. Without a command it runs the interactive program on
// the data directory; commands run one job without the screen.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string data = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("uso: declarix [--data DIR] [ORDEN ...]");
      return 0;
    }
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data = argv[++i];
  }
  std::printf("DECLARIX-18: %s\n", data.c_str());
  return 0;
}
