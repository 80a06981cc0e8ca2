// Does what the sanitizer build must stop: a float cast to an int that cannot hold it
// ("cast"), or a float divided by zero ("divide"). The values come from the command line so the
// compiler cannot fold them away. Exits 0 when nothing stopped it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  float value = std::strtof(argv[2], nullptr);
  if (std::strcmp(argv[1], "cast") == 0) {
    volatile int i = static_cast<int>(value);
    std::printf("%d\n", i);
  } else if (std::strcmp(argv[1], "divide") == 0) {
    volatile float zero = 0.0f;
    volatile float q = value / zero;
    std::printf("%f\n", double(q));
  } else {
    return 2;
  }
  return 0;
}
