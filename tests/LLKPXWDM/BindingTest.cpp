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
  using namespace LLKPXWDM;
  return {
      {"GetNumCards", Address(GetNumCards)},
      {"QueryCardInfo", Address(QueryCardInfo)},
      {"QueryBARBase", Address(QueryBARBase)},
      {"WaitForIRQ", Address(WaitForIRQ)},
      {"COSWaitForIRQ", Address(COSWaitForIRQ)},
      {"WDGHandleIRQ", Address(WDGHandleIRQ)},
      {"AbortRequest", Address(AbortRequest)},
      {"CloseCard", Address(CloseCard)},
      {"WDGInit", Address(WDGInit)},
      {"WDGSetTimeout", Address(WDGSetTimeout)},
      {"WDGSetResetDuration", Address(WDGSetResetDuration)},
      {"WDGPet", Address(WDGPet)},
      {"WDGReadTemp", Address(WDGReadTemp)},
      {"WDGReadStatus", Address(WDGReadStatus)},
      {"WDGStart", Address(WDGStart)},
      {"WDGStop", Address(WDGStop)},
      {"EmergencyReboot", Address(EmergencyReboot)},
      {"InPortB", Address(InPortB)},
      {"OutPortB", Address(OutPortB)},
      {"InPort", Address(InPort)},
      {"OutPort", Address(OutPort)},
      {"InPortL", Address(InPortL)},
      {"OutPortL", Address(OutPortL)},
      {"InPortDWord", Address(InPortDWord)},
      {"OutPortDWord", Address(OutPortDWord)},
      {"RelInPortB", Address(RelInPortB)},
      {"RelOutPortB", Address(RelOutPortB)},
      {"RelInPort", Address(RelInPort)},
      {"RelOutPort", Address(RelOutPort)},
      {"RelInPortL", Address(RelInPortL)},
      {"RelOutPortL", Address(RelOutPortL)},
      {"RelInPortDWord", Address(RelInPortDWord)},
      {"RelOutPortDWord", Address(RelOutPortDWord)},
  };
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
