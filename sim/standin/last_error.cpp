/*
 * Keeps one error code per thread by storing the number itself, cast to a pointer, in a platform
 * thread-local slot. RecordLastError writes and ThreadLastError reads through one ErrorSlot built
 * on first use. If no slot could be had, writes are dropped and reads give kErrNone.
 */
#include "standin/last_error.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zelcam::sim {
namespace {

// The error itself is the slot's value: nothing is allocated per thread.
class ErrorSlot {
 public:
#if defined(_WIN32)
  ErrorSlot() : index_(TlsAlloc()) {}
  ~ErrorSlot() {
    if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
  }
  DriverError Get() const {
    if (index_ == TLS_OUT_OF_INDEXES) return kErrNone;
    return static_cast<DriverError>(reinterpret_cast<intptr_t>(TlsGetValue(index_)));
  }
  void Set(DriverError error) {
    if (index_ != TLS_OUT_OF_INDEXES) TlsSetValue(index_, reinterpret_cast<void*>(intptr_t{error}));
  }

 private:
  DWORD index_;
#else
  ErrorSlot() : valid_(pthread_key_create(&key_, nullptr) == 0) {}
  ~ErrorSlot() {
    if (valid_) pthread_key_delete(key_);
  }
  DriverError Get() const {
    if (!valid_) return kErrNone;
    return static_cast<DriverError>(reinterpret_cast<intptr_t>(pthread_getspecific(key_)));
  }
  void Set(DriverError error) {
    if (valid_) pthread_setspecific(key_, reinterpret_cast<void*>(intptr_t{error}));
  }

 private:
  // Must stay declared before valid_: members are initialised in declaration order, and clearing
  // key_ after pthread_key_create would wipe the new key.
  pthread_key_t key_{};
  bool valid_;
#endif
};

ErrorSlot& Slot() {
  static ErrorSlot slot;
  return slot;
}

}  // namespace

DriverError ThreadLastError() { return Slot().Get(); }

void RecordLastError(DriverError error) { Slot().Set(error); }

}  // namespace zelcam::sim
