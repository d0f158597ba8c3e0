/*
 * Implements the layer's base classes: objects that copy themselves into one another, string lists
 * that gather their change notices, components that own and watch each other, and streams over
 * memory. A string list reports a change at once, or a single time when the outermost update ends.
 * A component's owner keeps it in a list, checks its name, fills the published field of that name
 * and deletes it when the owner itself goes. Destruction keeps an order: watchers are told first,
 * owned components go next, and the component leaves its own owner last.
 */
#include "vcl/Classes.h"

#include "vcl/TypInfo.h"

#include <algorithm>

// Copying may be taught to either side: a target that can read the source overrides Assign, a
// source that can write the target overrides AssignTo. The defaults pass from the first to the
// second and then throw, so a pair that neither side knows ends in EConvertError. A null source
// arrives in AssignTo with this as its own target, which the message reports as nil.
void TPersistent::Assign(TPersistent* source)
{
  if (source != nullptr)
    source->AssignTo(this);
  else
    AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest)
{
  const std::string from = std::string(dest == this ? "nil" : ClassName());
  throw EConvertError("Cannot assign a " + from + " to a " + std::string(dest->ClassName()));
}

void TStrings::Error(int index)
{
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

int TStrings::Add(const std::string& s)
{
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::IndexOf(std::string_view s) const
{
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), s))
      return i;
  return -1;
}

std::string TStrings::Text() const
{
  std::string text;
  for (int i = 0; i < Count(); ++i)
    text.append(Get(i)).append("\r\n");
  return text;
}

void TStrings::SetText(std::string_view text)
{
  TUpdateScope updating(*this);
  Clear();
  // CR, LF and the pair CR LF each end one line. "a\r\nb\n\nc" gives a, b, an empty line and c:
  // the pair at 1 and 2 is skipped as one, and the break at 5 directly follows the one at 4. A
  // break at the very end adds no empty line, so what Text() writes reads back with the same
  // count.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    Add(std::string(text.substr(start, end - start)));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
}

std::vector<std::string> TStrings::ToVector() const
{
  std::vector<std::string> lines;
  for (int i = 0; i < Count(); ++i)
    lines.push_back(Get(i));
  return lines;
}

void TStrings::Assign(TPersistent* source)
{
  auto* strings = dynamic_cast<TStrings*>(source);
  if (strings == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // The lines are copied out before Clear, so a list assigned to itself keeps them.
  const std::vector<std::string> lines = strings->ToVector();
  TUpdateScope updating(*this);
  Clear();
  for (const std::string& line : lines)
    Add(line);
}

void TStrings::BeginUpdate()
{
  if (update_count_++ == 0)
    SetUpdateState(true);
}

void TStrings::EndUpdate()
{
  // The count drops before the call, so that Changed finds the update over and fires OnChange. The
  // notice comes once for the outermost pair, even if nothing was changed.
  if (--update_count_ == 0)
    SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{}

void TStrings::LoadFromStream(TStream& stream)
{
  // Reads from the current position to the end; a position past the end counts as nothing left.
  std::string text(static_cast<std::size_t>(std::max(0LL, stream.Size() - stream.Position())), '\0');
  stream.ReadBuffer(text.data(), static_cast<long long>(text.size()));
  SetText(text);
}

TStringList::TStringList(std::initializer_list<std::string> lines) : lines_(lines)
{}

std::string TStringList::Get(int index) const
{
  if (index < 0 || index >= Count())
    Error(index);
  return lines_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& s)
{
  if (index < 0 || index >= Count())
    Error(index);
  lines_[static_cast<std::size_t>(index)] = s;
  Changed();
}

void TStringList::Insert(int index, const std::string& s)
{
  // An index equal to Count() is allowed here, unlike in Put and Delete: Add appends that way.
  if (index < 0 || index > Count())
    Error(index);
  lines_.insert(lines_.begin() + index, s);
  Changed();
}

void TStringList::Delete(int index)
{
  if (index < 0 || index >= Count())
    Error(index);
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TStringList::Clear()
{
  if (lines_.empty())
    return;
  lines_.clear();
  Changed();
}

void TStringList::SetUpdateState(bool updating)
{
  if (!updating)
    Changed();
}

void TStringList::Changed()
{
  if (!Updating() && OnChange)
    OnChange(this);
}

TComponent::TComponent(TComponent* owner)
{
  if (owner != nullptr)
    owner->InsertComponent(this);
}

TComponent::~TComponent()
{
  state_.Include(csDestroying);
  // Both lists are cleared of the pair before the other side is told, so its handler may change
  // its own registrations and its later destructor does not come back to this object.
  while (!free_notifies_.empty()) {
    TComponent* other = free_notifies_.back();
    free_notifies_.pop_back();
    std::erase(other->free_notifies_, this);
    other->Notification(this, opRemove);
  }
  // Derived parts are already destroyed here, so virtual calls on this object reach TComponent's
  // own versions.
  DestroyComponents();
  if (owner_ != nullptr)
    owner_->RemoveComponent(this);
}

namespace {

// One half of the design position, a 16-bit word of DesignInfo; a position
// at 0 is not written.
TProperty DesignCoordinate(int shift)
{
  // The mask keeps the other half intact. Left 5 and Top -2 are stored as 0xFFFE0005; shifting
  // right by 16 and narrowing to a signed 16-bit value gives -2 again.
  const auto mask = static_cast<std::uint32_t>(0xFFFF) << shift;
  return TProperty(
      [shift, mask](TPersistent& instance, const TValue& value, TReadContext&) {
        auto& component = static_cast<TComponent&>(instance);
        const auto word = static_cast<std::uint16_t>(ValueAsIntIn(value, -32768, 32767));
        const auto info = static_cast<std::uint32_t>(component.DesignInfo());
        component.SetDesignInfo(static_cast<std::int32_t>((info & ~mask) | (std::uint32_t{word} << shift)));
      },
      [shift](const TPersistent& instance, TWriteContext&) -> std::optional<TValue> {
        const auto info = static_cast<std::uint32_t>(static_cast<const TComponent&>(instance).DesignInfo());
        return IntegerValue(static_cast<std::int16_t>(info >> shift));
      })
      .Default("0")
      .AfterPublished();
}

}

const TClassInfo& TComponent::StaticClassInfo()
{
  static const TClassInfo info("TComponent", nullptr, FactoryOf<TComponent>(),
      {
          {"Tag", Prop::Integer(&TComponent::Tag, &TComponent::SetTag).Default("0")},
          // The design position as older designers stored it.
          {"DesignInfo", Prop::Setter(&TComponent::SetDesignInfo, ValueAsInt)},
          {"Left", DesignCoordinate(0)},
          {"Top", DesignCoordinate(16)},
      });
  return info;
}

void TComponent::SetName(const std::string& name)
{
  if (name == name_)
    return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError("'" + name + "' is not a valid component name");
  // An owner looks for a clash among its components. Without one, the null component makes
  // ValidateRename return at once.
  if (owner_ != nullptr)
    owner_->ValidateRename(this, name_, name);
  else
    ValidateRename(nullptr, name_, name);
  SetNameInternal(name);
}

void TComponent::SetNameInternal(const std::string& name)
{
  // The field is found by the current name, so the old one has to be cleared before name_ changes
  // and the new one filled after.
  SetReference(false);
  name_ = name;
  SetReference(true);
}

void TComponent::SetReference(bool enable)
{
  if (owner_ == nullptr || !owner_->published_ || name_.empty())
    return;
  const auto found = owner_->published_->fields.find(UpperCase(name_));
  if (found != owner_->published_->fields.end())
    found->second.assign(found->second.address, enable ? this : nullptr);
}

void TComponent::ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName)
{
  // A change of case alone passes, since names are compared without regard to case.
  if (component == nullptr || newName.empty() || SameText(currentName, newName))
    return;
  if (TComponent* other = FindComponent(newName); other != nullptr && other != component)
    throw EComponentError("A component named " + std::string(newName) + " already exists");
}

int TComponent::ComponentIndex() const
{
  if (owner_ == nullptr)
    return -1;
  const auto& siblings = owner_->components_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
  if (name.empty())
    return nullptr;
  for (TComponent* component : components_)
    if (SameText(component->Name(), name))
      return component;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
  // The check comes before the list is touched, so a duplicate name throws with the component
  // still outside it.
  ValidateRename(component, "", component->Name());
  components_.push_back(component);
  component->owner_ = this;
  component->SetReference(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
  // The notice goes out while the component still has its owner and its place in the list.
  // SetReference works through owner_, so it must run before that is cleared.
  Notification(component, opRemove);
  component->SetReference(false);
  std::erase(components_, component);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
  // The newest component goes first. Removing it before the delete clears its owner_, so its
  // destructor does not remove it again. The list is read afresh each round, as a destructor may
  // take siblings with it.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    RemoveComponent(last);
    delete last;
  }
}

void TComponent::SetDesigning(bool designing)
{
  if (designing)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (TComponent* component : components_)
    component->SetDesigning(designing);
}

void TComponent::FreeNotification(TComponent* component)
{
  if (component == nullptr || component == this)
    return;
  // The link is entered on both sides, so whichever component goes first tells the other. Both
  // lists change together, which is why looking in one is enough to catch a repeat.
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end()) {
    free_notifies_.push_back(component);
    component->free_notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
  std::erase(free_notifies_, component);
  if (component != nullptr)
    std::erase(component->free_notifies_, this);
}

void TComponent::SetParentComponent(TComponent*)
{}

void TComponent::GetChildren(const TGetChildProc&, const TComponent*) const
{}

void TComponent::Notification(TComponent*, TOperation)
{}

void TComponent::Loaded()
{
  state_.Exclude(csLoading);
}

TComponent::Published& TComponent::PublishedTable()
{
  if (!published_)
    published_ = std::make_unique<Published>();
  return *published_;
}

const std::any* TComponent::FindMethodAny(std::string_view name) const
{
  if (!published_)
    return nullptr;
  const auto found = published_->methods.find(UpperCase(name));
  return found == published_->methods.end() ? nullptr : &found->second.method;
}

bool TComponent::HasMethod(std::string_view name) const
{
  return FindMethodAny(name) != nullptr;
}

const TClassInfo* TComponent::FindFieldClass(std::string_view className) const
{
  if (!published_)
    return nullptr;
  for (const auto& [name, field] : published_->fields)
    if (SameText(field.classInfo->Name(), className))
      return field.classInfo;
  return nullptr;
}

void TStream::ReadBuffer(void* buffer, long long count)
{
  // All or nothing: fewer bytes than asked for is an error, and a count of 0 does not touch the
  // stream.
  if (count != 0 && Read(buffer, count) != count)
    throw EReadError("Stream read error");
}

long long TStream::Size()
{
  // Measured by seeking to the end, so the position is noted first and put back afterwards.
  const long long position = Seek(0, soCurrent);
  const long long size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

long long TMemoryStream::Read(void* buffer, long long count)
{
  const long long available = static_cast<long long>(data_.size()) - position_;
  // With 10 bytes, position 8 and a count of 5, 2 bytes are moved. At position 12 available is -2
  // and nothing is moved; a negative count also gives 0.
  const long long moved = std::clamp(count, 0LL, std::max(0LL, available));
  if (moved > 0)
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(moved));
  position_ += moved;
  return moved;
}

long long TMemoryStream::Write(const void* buffer, long long count)
{
  if (count <= 0)
    return 0;
  // A write past the end first grows the data: 3 bytes at position 12 of a 10-byte stream make it
  // 15 long, with zeros at 10 and 11.
  if (position_ + count > static_cast<long long>(data_.size()))
    data_.resize(static_cast<std::size_t>(position_ + count));
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ += count;
  return count;
}

long long TMemoryStream::Seek(long long offset, TSeekOrigin origin)
{
  const long long base = origin == soBeginning ? 0
      : origin == soCurrent                    ? position_
                                               : static_cast<long long>(data_.size());
  // Held at 0 from below only; a position past the end is allowed and is dealt with by Read and
  // Write.
  position_ = std::max(0LL, base + offset);
  return position_;
}

void TMemoryStream::SetSize(long long value)
{
  data_.resize(static_cast<std::size_t>(std::max(0LL, value)));
  position_ = std::min(position_, static_cast<long long>(data_.size()));
}

void TMemoryStream::Clear()
{
  data_.clear();
  position_ = 0;
}

TStringStream::TStringStream(std::string_view text)
{
  Write(text.data(), static_cast<long long>(text.size()));
  // Writing left the position at the end; readers are to start at the first byte.
  SetPosition(0);
}

std::string TStringStream::DataString() const
{
  return std::string(Data().begin(), Data().end());
}
