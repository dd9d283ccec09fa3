// Owns the parameter record, allocated with the C runtime's allocator.
#ifndef ZELCAM_CONTROL_PARAM_BLOCK_STORAGE_H
#define ZELCAM_CONTROL_PARAM_BLOCK_STORAGE_H

#include <cstdlib>
#include <memory>

#include "control/camera_param_block.h"

namespace zelcam {

using Allocator = void* (*)(std::size_t);

struct FreeDeleter {
  void operator()(CameraParamBlock* block) const { std::free(block); }
};

using ParamBlockPtr = std::unique_ptr<CameraParamBlock, FreeDeleter>;

// A new record with its header words written and the rest zeroed, or null
// when the allocator has no memory for it.
inline ParamBlockPtr AllocateParamBlock(Allocator allocate) {
  ParamBlockPtr block(static_cast<CameraParamBlock*>(allocate(sizeof(CameraParamBlock))));
  if (block) *block = EmptyParamBlock();
  return block;
}

}  // namespace zelcam

#endif
