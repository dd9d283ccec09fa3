// libFuzzer: arbitrary bytes through the frame decoder, and every frame it
// yields through an emulated camera, as a port of the emulator would.
#include <cstddef>
#include <cstdint>

#include "emulator/emulated_camera.h"
#include "protocol/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zelcam::sim;
  static EmulatedCamera camera(kCameraTypes[0], CameraMemory("/nonexistent/folder/memory"), {});
  FrameDecoder decoder;
  // In two pieces, so frames split across reads are tried too.
  const std::size_t half = size / 2;
  Frame frame;
  for (const auto& [from, length] : {std::pair{data, half}, std::pair{data + half, size - half}}) {
    decoder.Feed(from, length);
    while (decoder.Next(frame) == FrameDecoder::Result::Frame) {
      if (frame.payload.size() > kMaxPayload) __builtin_trap();
      const auto reply = camera.Handle(frame);
      if (reply && (reply->payload.empty() || reply->payload.size() > kMaxPayload)) __builtin_trap();
      if (reply) {
        // What the camera says must decode back as it was.
        const auto wire = EncodeFrame(*reply);
        FrameDecoder back;
        back.Feed(wire.data(), wire.size());
        Frame decoded;
        if (back.Next(decoded) != FrameDecoder::Result::Frame || decoded.payload != reply->payload)
          __builtin_trap();
      }
    }
  }
  if (!CameraModel::IsValid(camera.model().type(), camera.model().settings())) __builtin_trap();
  return 0;
}
