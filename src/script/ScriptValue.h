// Run-time values of the script VM. Ordinals (Integer, Boolean, Char, enumerations) and
// Doubles are held inline; strings, sets, arrays, records and objects are counted heap
// objects. Records and static arrays have value semantics (copied when stored while shared),
// dynamic arrays are shared, strings are copied before a change when shared. A Ref is the
// address of a variable (a var parameter) and keeps the object holding it alive. Every heap
// allocation is charged against the run's budget so that a script cannot exhaust memory.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "script/ScriptTypes.h"

namespace orvel::script {

/// An Integer result wrapped to 32 bits, as the language's Integer arithmetic overflows.
inline std::int64_t Wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

enum class VKind : std::uint8_t { Int = 0, Real, Str, Set, Arr, Rec, Obj, Ref };

struct HeapObj;

struct Value {
  union {
    std::int64_t i;
    double d;
    HeapObj* o;
    Value* ref;
  };
  HeapObj* owner;  // Ref: the object that holds the referenced slot (null for a stack slot)
  VKind kind;
};

inline Value IntValue(std::int64_t v) {
  Value x;
  x.i = v;
  x.owner = nullptr;
  x.kind = VKind::Int;
  return x;
}
inline Value RealValue(double v) {
  Value x;
  x.d = v;
  x.owner = nullptr;
  x.kind = VKind::Real;
  return x;
}
inline Value ObjValue(VKind kind, HeapObj* o) {
  Value x;
  x.o = o;
  x.owner = nullptr;
  x.kind = kind;
  return x;
}

enum class HeapKind : std::uint8_t { Str, Set, Arr, Rec, Obj };

struct HeapObj {
  explicit HeapObj(HeapKind k) : kind(k) {}
  virtual ~HeapObj() = default;
  std::int32_t rc = 1;
  HeapKind kind;
};

struct StrObj final : HeapObj {
  StrObj() : HeapObj(HeapKind::Str) {}
  ~StrObj() override;
  std::string s;
  std::size_t charged = 0;
};

struct SetObj final : HeapObj {
  SetObj() : HeapObj(HeapKind::Set) {}
  std::bitset<256> bits;
};

struct ArrObj final : HeapObj {
  ArrObj() : HeapObj(HeapKind::Arr) {}
  ~ArrObj() override;
  std::vector<Value> items;
  std::int64_t low = 0;
  const Type* type = nullptr;  // the array type (element defaults for SetLength)
  std::size_t charged = 0;
};

struct RecObj final : HeapObj {
  RecObj() : HeapObj(HeapKind::Rec) {}
  ~RecObj() override;
  std::vector<Value> fields;
  const Type* type = nullptr;
  std::size_t charged = 0;
};

struct ClassObj final : HeapObj {
  ClassObj() : HeapObj(HeapKind::Obj) {}
  ~ClassObj() override;
  ClassId classId = ClassId::Object;
  bool freed = false;
  std::vector<std::string> lines;  // TStringList
  std::string message;             // Exception
  std::uint16_t code = 0;          // Exception: the run error it stands for (0 raised by the script)
  std::size_t charged = 0;
};

/// Thrown by the VM's helpers for a run error; caught by the run loop.
struct RunError {
  std::uint16_t code;
  std::string message;
};

/// The allocation budget of the current run, in bytes (one run at a time per thread).
struct HeapBudget {
  std::size_t used = 0;
  std::size_t limit = 0;
};
/// Installs a budget for the current thread (nullptr: none, allocations unlimited).
void SetHeapBudget(HeapBudget* budget);
/// Charges bytes against the budget; throws RunError kOutOfMemory when it would exceed it.
void Charge(std::size_t bytes);
void Refund(std::size_t bytes);

inline bool IsHeap(VKind k) { return k >= VKind::Str && k <= VKind::Obj; }

void Destroy(HeapObj* o);

inline void Retain(const Value& v) {
  if (IsHeap(v.kind)) {
    if (v.o) ++v.o->rc;
  } else if (v.kind == VKind::Ref && v.owner) {
    ++v.owner->rc;
  }
}
inline void ReleaseObj(HeapObj* o) {
  if (o && --o->rc == 0) Destroy(o);
}
inline void Release(const Value& v) {
  if (IsHeap(v.kind)) ReleaseObj(v.o);
  else if (v.kind == VKind::Ref) ReleaseObj(v.owner);
}

/// The fresh value of a variable of the type (records and static arrays allocated).
Value MakeDefault(const Type* t);
/// A deep copy of a record or static array (other kinds: the value retained).
Value CloneAggregate(const Value& v);

// Strings: a null object is the empty string.
inline const std::string& StrOf(const Value& v) {
  static const std::string kEmpty;
  return v.o ? static_cast<StrObj*>(v.o)->s : kEmpty;
}
Value MakeString(std::string s);
/// Largest string a script may build, in bytes.
inline constexpr std::size_t kMaxStringLength = 64u << 20;
/// Longest array a script may make (static declarations and SetLength).
inline constexpr std::int64_t kMaxArrayLength = 4'000'000;
/// Memory a run may hold in strings, arrays and lists.
inline constexpr std::size_t kRunMemoryLimit = 512u << 20;

}  // namespace orvel::script
