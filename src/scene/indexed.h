#pragma once
// cIndexed: the place an object or a graphics asks for among its siblings (`index` in the
// object file); -1 keeps document order. Objects and graphics are arranged by it after loading.
class cIndexed {
 public:
  virtual ~cIndexed() = default;
  int index = -1;
};
