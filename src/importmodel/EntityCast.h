// dynamic_cast for the objects of imported drawings, the class tree walked once per class.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace orvel {

/// dynamic_cast<T*>(E). The answer is the same for every object of a class, so it is kept per
/// class of E (a few slots per target class, the last class seen in each) and the class tree
/// is walked only for a class not met before; a cast that moves the pointer is never kept.
/// Readers call it for every group of a file: a failed dynamic_cast compares class names all
/// the way up the tree.
template <class T, class S>
T* EntityCast(S* E) {
  static_assert(std::is_polymorphic_v<S>);
  if (!E) return nullptr;
  // Each slot holds the address of a class's type_info, with its lowest bit set when the
  // class is a T (type_info objects are aligned, so that bit is free).
  static std::atomic<std::uintptr_t> classes[16];
  const auto type = reinterpret_cast<std::uintptr_t>(&typeid(*E));
  std::atomic<std::uintptr_t>& slot = classes[(type >> 4) & 15];
  const std::uintptr_t known = slot.load(std::memory_order_relaxed);
  if ((known & ~std::uintptr_t(1)) == type) {
    if (!(known & 1)) return nullptr;
    if constexpr (std::is_base_of_v<S, T>) return static_cast<T*>(E);
    else return reinterpret_cast<T*>(E);
  }
  T* r = dynamic_cast<T*>(E);
  if (!r || static_cast<const volatile void*>(r) == static_cast<const volatile void*>(E))
    slot.store(type | (r ? 1 : 0), std::memory_order_relaxed);
  return r;
}

}  // namespace orvel
