#pragma once
// NoCopy: the base of the objects that live in one place and are reached through pointers
// (models, solutions, exchanges, packages and the records they share by memory path). A copy
// would be a second owner of what the object registered or opened, so none can be made.

namespace qv {

class NoCopy {
 public:
  NoCopy() = default;
  NoCopy(const NoCopy&) = delete;
  NoCopy& operator=(const NoCopy&) = delete;

 protected:
  ~NoCopy() = default;
};

}  // namespace qv
