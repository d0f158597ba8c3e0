// Every definition of the corpus, each a construct that designers write,
// reads, writes, and reads back to the same tree; writing that again gives
// the same text.

#include "vcl/Definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Contents(const std::filesystem::path& path)
{
  // Binary mode hands the parser the file's exact bytes, line ends and 8-bit characters included.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Declared ahead because a value can hold collection items, whose properties hold values again.
bool ValidStrings(const TValue& value);

bool ValidStrings(const std::vector<TStoredProperty>& properties)
{
  for (const TStoredProperty& property : properties)
    if (!ValidStrings(property.value))
      return false;
  return true;
}

bool ValidStrings(const TValue& value)
{
  // The text is checked whatever the value's kind, so identifiers are covered as well as strings.
  if (!IsValidUtf8(value.text))
    return false;
  for (const TValue& item : value.list)
    if (!ValidStrings(item))
      return false;
  for (const TStoredItem& item : value.collection)
    if (!ValidStrings(item.properties))
      return false;
  return true;
}

bool ValidStrings(const Definition::ObjectNode& node)
{
  if (!ValidStrings(node.properties))
    return false;
  for (const Definition::ObjectNode& child : node.children)
    if (!ValidStrings(child))
      return false;
  return true;
}

std::vector<std::filesystem::path> Corpus()
{
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(DEFINITIONS_PATH))
    files.push_back(entry.path());
  // Directory order is unspecified; sorting makes each run report failures in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DefinitionCorpusTest, EveryDefinitionRoundTrips)
{
  const std::vector<std::filesystem::path> files = Corpus();
  // Without a minimum, an empty directory would let the loop below pass having tested nothing.
  ASSERT_GE(files.size(), 10u);
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    // Catching inside the loop lets the remaining files run after one fails to parse or write.
    try {
      const Definition::ObjectNode read = Definition::Parse(Contents(path));
      EXPECT_TRUE(ValidStrings(read));
      const std::string written = Definition::Write(read);
      const Definition::ObjectNode reread = Definition::Parse(written);
      EXPECT_TRUE(Definition::SameTree(read, reread)) << written;
      // The comparison is with the first written text, not the file's, because a file may be laid
      // out differently from what the writer produces.
      EXPECT_EQ(Definition::Write(reread), written);
    } catch (const Exception& error) {
      ADD_FAILURE() << error.Message();
    }
  }
}

} // namespace
