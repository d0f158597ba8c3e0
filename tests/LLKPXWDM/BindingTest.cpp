#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LLKPXWDM/LLKPXWDM.h"
#include "support/LibraryHolds.h"
#include "vcl/Windows.h"

// The binding keeps its state for the life of the process, so each process
// checks one variant of the card driver library: its test puts the variant's
// folder on LD_LIBRARY_PATH and names the variant in KPXWDM_TEST_VARIANT.

namespace {

constexpr const char* kLibraryFileName = "libKPXWDM.so";

struct LibraryVariant {
  std::string_view name;
  bool present;
  std::string_view unexported; // the entry point the variant leaves out, if any
  std::optional<std::int32_t> reportedCount; // GetNumCards' result, when it resolves
  int cardCount;
  int opensAfterTwoLoads;
};

constexpr LibraryVariant kVariants[] = {
    {"absent", false, "", std::nullopt, 0, 0},
    {"complete", true, "", 2, 2, 1},
    {"without-RelOutPortDWord", true, "RelOutPortDWord", 2, 2, 2},
    {"without-GetNumCards", true, "GetNumCards", std::nullopt, 0, 2},
    {"foreign-GetNumCards", true, "GetNumCards", std::nullopt, 0, 2},
    {"count-zero", true, "", 0, 0, 1},
    {"count-negative", true, "", -1, 0, 1},
    {"count-top-bit", true, "", INT32_MIN, 0, 1},
};

struct BoundEntry {
  std::string_view name;
  FARPROC address;
};

template <class Function>
FARPROC Address(Function* pointer)
{
  return reinterpret_cast<FARPROC>(pointer);
}

std::vector<BoundEntry> BoundEntries()
{
#define BOUND_ENTRY(Name) {#Name, Address(LLKPXWDM::Name)},
  return {KPXWDM_ENTRY_POINTS(BOUND_ENTRY)};
#undef BOUND_ENTRY
}

// The driver's names as its makers spell them, in the order the binding
// resolves them: the list that everything else is expanded from must match.
TEST(LLKPXWDMBinding, ResolvesTheDriversNamesInOrder)
{
  const std::vector<std::string_view> expected = {"GetNumCards", "QueryCardInfo", "QueryBARBase", "WaitForIRQ",
      "COSWaitForIRQ", "WDGHandleIRQ", "AbortRequest", "CloseCard", "WDGInit", "WDGSetTimeout", "WDGSetResetDuration",
      "WDGPet", "WDGReadTemp", "WDGReadStatus", "WDGStart", "WDGStop", "EmergencyReboot", "InPortB", "OutPortB",
      "InPort", "OutPort", "InPortL", "OutPortL", "InPortDWord", "OutPortDWord", "RelInPortB", "RelOutPortB",
      "RelInPort", "RelOutPort", "RelInPortL", "RelOutPortL", "RelInPortDWord", "RelOutPortDWord"};
  std::vector<std::string_view> names;
  for (const BoundEntry& entry : BoundEntries())
    names.push_back(entry.name);
  EXPECT_EQ(names, expected);
}

const LibraryVariant* FindVariant(std::string_view name)
{
  const auto found = std::ranges::find(kVariants, name, &LibraryVariant::name);
  return found == std::end(kVariants) ? nullptr : found;
}

// The address the loaded library itself gives for a name, without adding a
// hold on it.
FARPROC ExportedAddress(std::string_view name)
{
  void* library = dlopen(kLibraryFileName, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr)
    return nullptr;
  const auto address = reinterpret_cast<FARPROC>(dlsym(library, std::string{name}.c_str()));
  dlclose(library);
  return address;
}

void ExpectEntryPointsOf(const LibraryVariant& variant)
{
  for (const auto& [name, address] : BoundEntries()) {
    if (!variant.present || name == variant.unexported) {
      EXPECT_EQ(address, nullptr) << name;
    } else {
      EXPECT_NE(address, nullptr) << name;
      EXPECT_EQ(address, ExportedAddress(name)) << name;
    }
  }
}

std::int32_t g_reportedCount = 0;
std::int32_t ReportedCount()
{
  return g_reportedCount;
}

TEST(LLKPXWDMCardCount, CountsUpToTheBoundAndCallsMoreTheLibrarysError)
{
  const struct {
    std::int32_t reported;
    int count; // -1: ECardDriverError
  } cases[] = {
      {INT32_MIN, 0},
      {-1, 0},
      {0, 0},
      {1, 1},
      {64, 64},
      {65, -1},
      {INT32_MAX, -1},
  };
  LLKPXWDM::GetNumCards = ReportedCount;
  for (const auto& [reported, count] : cases) {
    SCOPED_TRACE(reported);
    g_reportedCount = reported;
    if (count < 0) {
      EXPECT_THROW(LLKPXWDM::CardCount(), LLKPXWDM::ECardDriverError);
    } else {
      EXPECT_EQ(LLKPXWDM::CardCount(), count);
    }
  }
  LLKPXWDM::GetNumCards = nullptr;
}

TEST(LLKPXWDMBinding, LoadsWhatTheLibraryVariantOffers)
{
  const char* variantName = std::getenv("KPXWDM_TEST_VARIANT");
  if (variantName == nullptr)
    GTEST_SKIP() << "needs KPXWDM_TEST_VARIANT, as ctest sets it";
  const LibraryVariant* variant = FindVariant(variantName);
  ASSERT_NE(variant, nullptr) << "unknown variant " << variantName;
  const bool complete = variant->present && variant->unexported.empty();

  EXPECT_FALSE(LLKPXWDM::DriverLoaded());
  for (const auto& [name, address] : BoundEntries())
    EXPECT_EQ(address, nullptr) << name;

  LLKPXWDM::LoadDriver();
  EXPECT_EQ(LLKPXWDM::DriverLoaded(), complete);
  ExpectEntryPointsOf(*variant);
  if (variant->reportedCount) {
    ASSERT_NE(LLKPXWDM::GetNumCards, nullptr);
    EXPECT_EQ(LLKPXWDM::GetNumCards(), *variant->reportedCount);
  }
  EXPECT_EQ(LLKPXWDM::CardCount(), variant->cardCount);

  LLKPXWDM::LoadDriver();
  EXPECT_EQ(LLKPXWDM::DriverLoaded(), complete);
  EXPECT_EQ(ReleaseAllOpens(kLibraryFileName), variant->opensAfterTwoLoads);
}

} // namespace
