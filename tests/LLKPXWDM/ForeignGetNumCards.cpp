#include <cstdint>

// A library that the card driver library depends on and that exports a
// name of the driver's own interface.
extern "C" __attribute__((visibility("default"))) std::int32_t GetNumCards()
{
  return 7;
}
