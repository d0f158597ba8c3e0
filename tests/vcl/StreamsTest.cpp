/*
 * Checks how the in-memory streams move their position, grow, shrink and report short reads, and
 * how string lists load from a stream and announce updates.
 */
#include "vcl/Classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile)
{
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("abcdef", 6), 6);
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Position(), 6);

  // 6 - 4 = 2 leaves four bytes, so the request for eight returns 4 instead of failing.
  EXPECT_EQ(stream.Seek(-4, soEnd), 2);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_EQ(stream.Read(buffer, 1), 0);

  // 6 - 10 would be negative; the position stops at 0.
  EXPECT_EQ(stream.Seek(-10, soCurrent), 0);
  // Two past the end, so the write fills bytes 6 and 7 with zeros and the size becomes 9.
  stream.SetPosition(8);
  stream.Write("x", 1);
  EXPECT_EQ(stream.Size(), 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 9), std::string("abcdef\0\0x", 9));

  stream.SetSize(3);
  // The position was 9 and is pulled back to the new end.
  EXPECT_EQ(stream.Position(), 3);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
}

TEST(StringStream, StartsAtTheBeginningAndReadsBufferOrFails)
{
  TStringStream stream("hello");
  EXPECT_EQ(stream.Position(), 0);
  char buffer[5] = {};
  stream.ReadBuffer(buffer, 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  stream.Write(", world", 7);
  EXPECT_EQ(stream.DataString(), "hello, world");

  // Two of twelve bytes remain, and ReadBuffer, unlike Read, throws when it cannot fill the
  // request.
  stream.SetPosition(10);
  try {
    stream.ReadBuffer(buffer, 5);
    ADD_FAILURE() << "a short read passed";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(StringsLoadFromStream, ReplacesTheLinesWithTheRestOfTheStream)
{
  TStringList lines{"old"};
  TStringStream stream("skipped\r\na\nb\r\n\r\nc");
  // Skips "skipped" and its line break, 7 + 2 bytes.
  stream.SetPosition(9);
  lines.LoadFromStream(stream);
  EXPECT_THAT(lines.ToVector(), ElementsAre("a", "b", "", "c"));
  EXPECT_EQ(stream.Position(), stream.Size());

  // The stream is at its end, so loading still replaces the lines, with none.
  lines.LoadFromStream(stream);
  EXPECT_EQ(lines.Count(), 0);
}

// Refuses one line, and records when an update begins and ends.
class TPickyStrings : public TStringList {
public:
  void Insert(int index, const std::string& s) override
  {
    if (s == "refused")
      throw EListError("refused");
    TStringList::Insert(index, s);
  }
  std::vector<bool> updates;

protected:
  void SetUpdateState(bool updating) override { updates.push_back(updating); }
};

TEST(StringsUpdate, EndsWhenALineIsRefusedAndTheNextUpdateReachesItsEnd)
{
  TPickyStrings lines;
  EXPECT_THROW(lines.SetText("a\nrefused\nb"), EListError);
  TStringList source{"c", "refused"};
  EXPECT_THROW(lines.Assign(&source), EListError);
  lines.SetText("d");
  // One pair for each of the three calls: a refused line must still end its update, or the next
  // one would not be announced.
  EXPECT_THAT(lines.updates, ElementsAre(true, false, true, false, true, false));
  EXPECT_THAT(lines.ToVector(), ElementsAre("d"));
}

} // namespace
