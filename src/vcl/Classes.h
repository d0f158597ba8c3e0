#pragma once

#include "vcl/SysUtils.h"

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TClassInfo;

// Declares the library class name of a class; ClassNameIs tests it exactly, so
// a derived class must declare its own name.
#define VCL_CLASS(Name) \
public: \
  static constexpr std::string_view StaticClassName = #Name; \
  std::string_view ClassName() const override \
  { \
    return StaticClassName; \
  } \
\
private:

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual std::string_view ClassName() const { return "TObject"; }
  // The class itself only: a derived class answers with its own name.
  bool ClassNameIs(std::string_view name) const { return ClassName() == name; }
};

// Inheritance test: the class or any class derived from it.
template <typename T>
bool InheritsFrom(const TObject* object)
{
  return dynamic_cast<const T*>(object) != nullptr;
}

// The library's checked typecast: nil stays nil, anything else must be a T.
template <typename T>
T* CheckedCast(TObject* object)
{
  if (object == nullptr)
    return nullptr;
  if (auto* result = dynamic_cast<T*>(object))
    return result;
  throw EInvalidCast("Invalid class typecast");
}

// A set of enumeration values, as the library's Pascal sets.
template <typename E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items)
  {
    for (E item : items)
      Include(item);
  }

  constexpr bool Contains(E item) const { return (bits_ & Bit(item)) != 0; }
  constexpr TSet& Include(E item)
  {
    bits_ |= Bit(item);
    return *this;
  }
  constexpr TSet& Exclude(E item)
  {
    bits_ &= ~Bit(item);
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet operator+(TSet other) const { return FromBits(bits_ | other.bits_); }
  constexpr TSet operator-(TSet other) const { return FromBits(bits_ & ~other.bits_); }
  constexpr TSet operator*(TSet other) const { return FromBits(bits_ & other.bits_); }
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr std::uint64_t Bit(E item) { return std::uint64_t{1} << static_cast<unsigned>(item); }
  static constexpr TSet FromBits(std::uint64_t bits)
  {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  std::uint64_t bits_ = 0;
};

// A method pointer: an object and one of its member functions, nil when
// unassigned. Two method pointers are equal when both parts are equal.
template <typename Signature>
class TMethodPtr;

template <typename R, typename... Args>
class TMethodPtr<R(Args...)> {
public:
  TMethodPtr() = default;
  TMethodPtr(std::nullptr_t) {}

  template <typename T, typename Method>
  TMethodPtr(T* object, Method method) : data_(object)
  {
    static_assert(sizeof(Method) <= sizeof(code_.bytes), "member pointer too large");
    std::memcpy(code_.bytes.data(), &method, sizeof(Method));
    code_.thunk = [](void* data, const Code& code, Args... args) -> R {
      Method m;
      std::memcpy(&m, code.bytes.data(), sizeof(Method));
      return (static_cast<T*>(data)->*m)(std::forward<Args>(args)...);
    };
  }

  bool Assigned() const { return code_.thunk != nullptr; }
  explicit operator bool() const { return Assigned(); }
  // The object part, as the library's TMethod.Data.
  void* Data() const { return data_; }
  R operator()(Args... args) const { return code_.thunk(data_, code_, std::forward<Args>(args)...); }
  bool operator==(const TMethodPtr&) const = default;

private:
  struct Code {
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    R (*thunk)(void*, const Code&, Args...) = nullptr;
    bool operator==(const Code&) const = default;
  };
  void* data_ = nullptr;
  Code code_;
};

using TNotifyEvent = TMethodPtr<void(TObject* Sender)>;

VCL_EXCEPTION(EComponentError, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EReadError, Exception);
VCL_EXCEPTION(EWriteError, Exception);

class TStream;

class TPersistent : public TObject {
  VCL_CLASS(TPersistent)
public:
  virtual void Assign(TPersistent* source);

protected:
  virtual void AssignTo(TPersistent* dest);
};

class TStrings : public TPersistent {
  VCL_CLASS(TStrings)
public:
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s) = 0;
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int index) const { return Get(index); }
  int Add(const std::string& s);
  int IndexOf(std::string_view s) const;
  // Lines joined with CR LF after each; setting splits at CR LF, CR or LF.
  std::string Text() const;
  void SetText(std::string_view text);
  std::vector<std::string> ToVector() const;
  void Assign(TPersistent* source) override;
  void BeginUpdate();
  void EndUpdate();
  // Replaces the lines with the text from the stream's position to its end.
  virtual void LoadFromStream(TStream& stream);

protected:
  [[noreturn]] static void Error(int index);
  virtual void SetUpdateState(bool updating);
  bool Updating() const { return update_count_ > 0; }

private:
  int update_count_ = 0;
};

using TUpdateScope = TPairScope<TStrings, &TStrings::BeginUpdate, &TStrings::EndUpdate>;

class TStringList : public TStrings {
  VCL_CLASS(TStringList)
public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines);

  int Count() const override { return static_cast<int>(lines_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;

  TNotifyEvent OnChange;

protected:
  void SetUpdateState(bool updating) override;

private:
  void Changed();
  std::vector<std::string> lines_;
};

enum TComponentStateItem { csLoading, csReading, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TComponent;
using TGetChildProc = std::function<void(TComponent* child)>;

// Components own what they create: destroying a component destroys the
// components it owns, last created first.
class TComponent : public TPersistent {
  VCL_CLASS(TComponent)
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  static const TClassInfo& StaticClassInfo();

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
  int ComponentIndex() const;
  // Compares names without regard to case; nil when there is none.
  TComponent* FindComponent(std::string_view name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();

  const TComponentState& ComponentState() const { return state_; }
  // Puts this component and everything it owns into or out of design mode.
  void SetDesigning(bool designing);
  bool Designing() const { return state_.Contains(csDesigning); }
  bool Loading() const { return state_.Contains(csLoading); }

  // Asks for a Notification(this-of-other, opRemove) when `component` dies.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // The stored definition's tree: the component that encloses this one.
  virtual void SetParentComponent(TComponent* parent);
  virtual bool HasParent() const { return false; }
  // The components a definition holds inside this one, in their order:
  // those owned by `root`.
  virtual void GetChildren(const TGetChildProc& proc, const TComponent* root) const;
  // Where a designer placed a component that shows nothing: left in the low
  // word, top in the high word. Only a definition uses it.
  std::int32_t DesignInfo() const { return design_info_; }
  void SetDesignInfo(std::int32_t value) { design_info_ = value; }

  // Members a stored definition binds by name (the form's published fields and
  // handlers).
  template <typename T>
  void PublishField(const std::string& name, T** field);
  template <typename Signature, typename T, typename Method>
  void PublishMethod(const std::string& name, T* object, Method method);
  template <typename Signature>
  TMethodPtr<Signature> FindMethod(std::string_view name) const;
  bool HasMethod(std::string_view name) const;
  // The name under which `method` is published; empty when it is not.
  template <typename Signature>
  std::string MethodName(const TMethodPtr<Signature>& method) const;
  const TClassInfo* FindFieldClass(std::string_view className) const;

protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName);
  virtual void SetNameInternal(const std::string& name);
  virtual void Loaded();
  void IncludeState(TComponentStateItem item) { state_.Include(item); }
  void ExcludeState(TComponentStateItem item) { state_.Exclude(item); }
  // Points `field` at `target`, moving this component's free notification
  // from the old target to the new one; false when it pointed there already.
  template <typename T>
  bool ReplaceReference(T*& field, T* target)
  {
    if (target == field)
      return false;
    if (field != nullptr)
      field->RemoveFreeNotification(this);
    field = target;
    if (field != nullptr)
      field->FreeNotification(this);
    return true;
  }

  friend class TReader;

private:
  struct PublishedField {
    const TClassInfo* classInfo;
    void* address;
    void (*assign)(void* address, TComponent* component);
  };
  struct PublishedMethod {
    std::string name;
    std::any method;
  };
  struct Published {
    std::map<std::string, PublishedField> fields;
    std::map<std::string, PublishedMethod> methods;
  };
  Published& PublishedTable();
  // The owner's published field of this component's name follows the
  // component: set while it is owned under that name, nil otherwise.
  void SetReference(bool enable);
  const std::any* FindMethodAny(std::string_view name) const;

  TComponent* owner_ = nullptr;
  std::string name_;
  int tag_ = 0;
  std::int32_t design_info_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
  std::unique_ptr<Published> published_;
};

template <typename T>
void TComponent::PublishField(const std::string& name, T** field)
{
  PublishedTable().fields[UpperCase(name)] = PublishedField{&T::StaticClassInfo(), field,
      [](void* address, TComponent* component) { *static_cast<T**>(address) = dynamic_cast<T*>(component); }};
}

template <typename Signature, typename T, typename Method>
void TComponent::PublishMethod(const std::string& name, T* object, Method method)
{
  PublishedTable().methods[UpperCase(name)] = PublishedMethod{name, TMethodPtr<Signature>(object, method)};
}

template <typename Signature>
TMethodPtr<Signature> TComponent::FindMethod(std::string_view name) const
{
  const std::any* found = FindMethodAny(name);
  if (found == nullptr)
    throw EReadError("Method '" + std::string(name) + "' not found");
  if (const auto* method = std::any_cast<TMethodPtr<Signature>>(found))
    return *method;
  throw EReadError("Method '" + std::string(name) + "' does not fit the event");
}

template <typename Signature>
std::string TComponent::MethodName(const TMethodPtr<Signature>& method) const
{
  if (published_)
    for (const auto& [key, published] : published_->methods)
      if (const auto* candidate = std::any_cast<TMethodPtr<Signature>>(&published.method);
          candidate && *candidate == method)
        return published.name;
  return {};
}

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Bytes read and written at a position.
class TStream : public TObject {
  VCL_CLASS(TStream)
public:
  // Both answer how many bytes they moved.
  virtual long long Read(void* buffer, long long count) = 0;
  virtual long long Write(const void* buffer, long long count) = 0;
  // Answers the new position.
  virtual long long Seek(long long offset, TSeekOrigin origin) = 0;
  // Raises EReadError when fewer than `count` bytes are left.
  void ReadBuffer(void* buffer, long long count);

  long long Position() { return Seek(0, soCurrent); }
  void SetPosition(long long value) { Seek(value, soBeginning); }
  long long Size();
};

class TMemoryStream : public TStream {
  VCL_CLASS(TMemoryStream)
public:
  long long Read(void* buffer, long long count) override;
  // Writing past the end grows the stream.
  long long Write(const void* buffer, long long count) override;
  // Positions stay at 0 or after; past the end is allowed.
  long long Seek(long long offset, TSeekOrigin origin) override;
  void SetSize(long long value);
  void Clear();
  const std::uint8_t* Memory() const { return data_.data(); }

protected:
  const std::vector<std::uint8_t>& Data() const { return data_; }

private:
  std::vector<std::uint8_t> data_;
  long long position_ = 0;
};

// A memory stream over the bytes of a string, positioned at its start.
class TStringStream : public TMemoryStream {
  VCL_CLASS(TStringStream)
public:
  explicit TStringStream(std::string_view text = {});
  std::string DataString() const;
};
