#pragma once
// Owned<T>: a model's ownership of one built-in part (a package, the output control, the
// observations) whose type the model knows only by name. The part's creator, which sees the
// whole type, hands it over with adopt(); the deleter it leaves behind destroys the part without
// the model seeing the type. When the part is a package, package() gives its package base, so
// that the model reads the common flags (INEWTON, IASYM) and the memory path of the part.
#include <memory>
#include <type_traits>

#include "simulation/numerical_package.hpp"

namespace qv {

template <class T>
class Owned {
 public:
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  template <class U>
  void adopt(std::unique_ptr<U> part) {
    static_assert(std::is_same_v<T, U> || std::is_base_of_v<T, U>);
    reset();
    if constexpr (std::is_base_of_v<NumericalPackageType, U>) pkg_ = part.get();
    obj_ = part.release();
    del_ = [](T* p) { delete static_cast<U*>(p); };
  }
  void reset() {
    if (obj_) del_(obj_);
    obj_ = nullptr;
    pkg_ = nullptr;
    del_ = nullptr;
  }
  T* get() const { return obj_; }
  T& operator*() const { return *obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  NumericalPackageType* package() const { return pkg_; }

 private:
  T* obj_ = nullptr;
  NumericalPackageType* pkg_ = nullptr;
  void (*del_)(T*) = nullptr;
};

}  // namespace qv
