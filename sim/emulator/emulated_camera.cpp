/*
 * Answers one request frame at a time by acting on the camera model and, for Store, on the
 * settings file. Handle chooses by command and checks the payload length before it touches either.
 * SetParam and FactoryRestore change only the model in memory, so their effect is lost at a
 * restart unless a Store follows. Reply gives each answer the request's sequence number and puts
 * the status byte ahead of the data.
 */
#include "emulator/emulated_camera.h"

#include <cstring>

namespace zelcam::sim {
namespace {

// The struct's bytes go out as they lie in memory, so its field order and padding are part of the
// protocol.
std::vector<uint8_t> RecordBytes(const CameraModel& model) {
  // Little-endian on the wire as in memory.
  const ZelCamParamBlock record = model.Record();
  const auto* first = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(first, first + sizeof record);
}

}  // namespace

// Members are initialised in the order the class declares them: loaded_ reads through memory_, and
// model_ needs loaded_. Reordering the declarations would use members before they exist.
EmulatedCamera::EmulatedCamera(const CameraType& type, CameraMemory memory,
                               std::set<int32_t> refusedParams)
    : memory_(std::move(memory)),
      loaded_(memory_.Load(type)),
      model_(type, loaded_.settings.value_or(CameraModel::FactorySettings(type))),
      refusedParams_(std::move(refusedParams)) {}

Frame EmulatedCamera::Reply(const Frame& request, Status status, std::vector<uint8_t> data) const {
  Frame reply{request.sequence, static_cast<uint8_t>(request.command | kReplyFlag), {}};
  reply.payload.push_back(static_cast<uint8_t>(status));
  reply.payload.insert(reply.payload.end(), data.begin(), data.end());
  return reply;
}

std::optional<Frame> EmulatedCamera::Handle(const Frame& request) {
  // A frame with the reply flag is itself an answer; answering it could set two ends replying to
  // each other.
  if (request.command & kReplyFlag) return std::nullopt;
  const auto& payload = request.payload;
  const bool empty = payload.empty();
  switch (static_cast<Command>(request.command)) {
    case Command::Identify: {
      if (!empty) return Reply(request, Status::BadLength);
      const CameraType& type = model_.type();
      std::vector<uint8_t> data;
      PutInt32(data, type.typeCode);
      PutInt32(data, type.version);
      PutInt32(data, type.linePeriodUs);
      // The name goes out after a one-byte length and without a terminator: 8 and then eight
      // characters for "ZC-L2048".
      const std::size_t length = std::strlen(type.name);
      data.push_back(static_cast<uint8_t>(length));
      data.insert(data.end(), type.name, type.name + length);
      return Reply(request, Status::Ok, std::move(data));
    }
    case Command::ReadRecord:
      if (!empty) return Reply(request, Status::BadLength);
      return Reply(request, Status::Ok, RecordBytes(model_));
    case Command::SetParam: {
      // The id takes bytes 0 to 3 and the value bytes 4 to 7, so any other size must be turned
      // away before they are read.
      if (payload.size() != 8) return Reply(request, Status::BadLength);
      const int32_t id = GetInt32(&payload[0]);
      // Tested before the model sees the value, so a listed id gets Refused even when its value is
      // out of range.
      if (refusedParams_.count(id) != 0) return Reply(request, Status::Refused);
      return Reply(request, model_.Set(id, GetInt32(&payload[4])));
    }
    case Command::FactoryRestore:
      if (!empty) return Reply(request, Status::BadLength);
      model_.RestoreFactory();
      return Reply(request, Status::Ok, RecordBytes(model_));
    case Command::Store:
      if (!empty) return Reply(request, Status::BadLength);
      // Save has finished before the reply is built, so Ok means the new file is in place.
      return Reply(request, memory_.Save(model_.type(), model_.settings()) ? Status::Ok
                                                                           : Status::MemoryFailed);
    case Command::ExposureRange: {
      if (!empty) return Reply(request, Status::BadLength);
      const ExposureRange range = model_.Range();
      std::vector<uint8_t> data;
      PutInt32(data, range.minLines);
      PutInt32(data, range.maxLines);
      return Reply(request, Status::Ok, std::move(data));
    }
    case Command::LinePeriod: {
      if (!empty) return Reply(request, Status::BadLength);
      std::vector<uint8_t> data;
      PutInt32(data, model_.type().linePeriodUs);
      return Reply(request, Status::Ok, std::move(data));
    }
  }
  // Reached by command bytes that match no case, whatever their payload length.
  return Reply(request, Status::UnknownCommand);
}

}  // namespace zelcam::sim
