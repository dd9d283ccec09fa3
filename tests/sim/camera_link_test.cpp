// The driver's request and retry rules, against a line whose replies the
// test writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>
#include <functional>
#include <memory>
#include <set>

#include "standin/camera_link.h"
#include "standin/driver_errors.h"

namespace zelcam::sim {
namespace {

// Answers each request through a script: the script sees the request and
// returns the bytes that "arrive" after it (nothing, for a lost reply).
class ScriptedLine final : public SerialPort {
 public:
  using Script = std::function<std::vector<uint8_t>(const Frame& request, int attempt)>;
  ScriptedLine(Script script, int& writes, int& silentReads)
      : script_(std::move(script)), writes_(writes), silentReads_(silentReads) {}

  SerialResult Write(const uint8_t* data, std::size_t length, int) override {
    FrameDecoder decoder;
    decoder.Feed(data, length);
    Frame request;
    if (decoder.Next(request) != FrameDecoder::Result::Frame) return SerialResult::Failed;
    const auto bytes = script_(request, writes_++);
    incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
    return SerialResult::Ok;
  }
  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received, int) override {
    received = std::min(capacity, incoming_.size());
    if (received == 0) {
      ++silentReads_;  // the link waited out a deadline
      return SerialResult::Timeout;
    }
    std::copy(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(received), data);
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(received));
    return SerialResult::Ok;
  }

 private:
  Script script_;
  int& writes_;
  int& silentReads_;
  std::deque<uint8_t> incoming_;
};

std::vector<uint8_t> ReplyTo(const Frame& request, std::vector<uint8_t> payload,
                             int sequenceOffset = 0) {
  return EncodeFrame({static_cast<uint8_t>(request.sequence + sequenceOffset),
                      static_cast<uint8_t>(request.command | kReplyFlag), std::move(payload)});
}

struct LinkCase {
  const char* name;
  ScriptedLine::Script script;
  int32_t expectedError;
  int expectedWrites;
  int expectedSilentReads = -1;  // -1: not looked at
};

// Cases print by name, so test names stay the same from build to build.
std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }

class LinkRules : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkRules, Transact) {
  const LinkCase& c = GetParam();
  int writes = 0, silentReads = 0;
  CameraLink link(std::make_unique<ScriptedLine>(c.script, writes, silentReads), LinkTiming{20, 2});
  std::vector<uint8_t> reply;
  EXPECT_EQ(link.Transact(Command::Store, {}, reply), c.expectedError);
  EXPECT_EQ(writes, c.expectedWrites);
  if (c.expectedSilentReads >= 0) {
    EXPECT_EQ(silentReads, c.expectedSilentReads);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkRules,
    ::testing::Values(
        LinkCase{"Answered", [](const Frame& r, int) { return ReplyTo(r, {0}); }, kErrNone, 1},
        LinkCase{"GarbageBeforeTheReply",
                 [](const Frame& r, int) {
                   auto bytes = std::vector<uint8_t>{0x11, 0xA5, 0x22};
                   const auto reply = ReplyTo(r, {0});
                   bytes.insert(bytes.end(), reply.begin(), reply.end());
                   return bytes;
                 },
                 kErrNone, 1},
        LinkCase{"StaleReplyIsDiscarded",
                 [](const Frame& r, int attempt) {
                   // A late answer to an older request, then nothing: the
                   // stale one must not count, the retry is answered.
                   return attempt == 0 ? ReplyTo(r, {0}, -1) : ReplyTo(r, {0});
                 },
                 kErrNone, 2},
        LinkCase{"LostReplyIsRetriedOnce",
                 [](const Frame& r, int attempt) {
                   return attempt == 0 ? std::vector<uint8_t>{} : ReplyTo(r, {0});
                 },
                 kErrNone, 2},
        LinkCase{"DamagedReplyIsRetriedOnce",
                 [](const Frame& r, int attempt) {
                   auto bytes = ReplyTo(r, {0});
                   if (attempt == 0) bytes[4] ^= 0xFF;
                   return bytes;
                 },
                 kErrNone, 2},
        // A reply whose CRC fails is retried at once, not after the deadline.
        LinkCase{"DamagedReplyIsRetriedAtOnce",
                 [](const Frame& r, int attempt) {
                   auto bytes = ReplyTo(r, {0, 7});  // 00 | 03 seq cmd | 04 07 crc crc | 00
                   if (attempt == 0) bytes[5] ^= 0x01;
                   return bytes;
                 },
                 kErrNone, 2, 0},
        // So is one whose stuffing shows it can be no frame at all.
        LinkCase{"GarbledReplyIsRetriedAtOnce",
                 [](const Frame& r, int attempt) {
                   auto bytes = ReplyTo(r, {0, 7});
                   if (attempt == 0) bytes[1] = 0x7F;  // a run longer than the frame
                   return bytes;
                 },
                 kErrNone, 2, 0},
        LinkCase{"LateAnswerToTheFirstAttemptIsNotTheRetrysAnswer",
                 [first = std::make_shared<uint8_t>()](const Frame& r, int attempt) {
                   // The first attempt's refusal comes only after the retry
                   // went out; the retry's own answer follows it.
                   if (attempt == 0) {
                     *first = r.sequence;
                     return std::vector<uint8_t>{};
                   }
                   auto bytes = EncodeFrame({*first, static_cast<uint8_t>(r.command | kReplyFlag),
                                             {static_cast<uint8_t>(Status::Refused)}});
                   const auto reply = ReplyTo(r, {0});
                   bytes.insert(bytes.end(), reply.begin(), reply.end());
                   return bytes;
                 },
                 kErrNone, 2},
        LinkCase{"NoAnswerTwiceIsATimeout",
                 [](const Frame&, int) { return std::vector<uint8_t>{}; }, kErrTimeout, 2},
        LinkCase{"DamagedTwiceIsACrcError",
                 [](const Frame& r, int) {
                   auto bytes = ReplyTo(r, {0});
                   bytes[4] ^= 0xFF;
                   return bytes;
                 },
                 kErrCrc, 2},
        LinkCase{"RefusalIsNotRetried",
                 [](const Frame& r, int) { return ReplyTo(r, {static_cast<uint8_t>(Status::Refused)}); },
                 kErrValueRefused, 1},
        LinkCase{"MemoryFailure",
                 [](const Frame& r, int) {
                   return ReplyTo(r, {static_cast<uint8_t>(Status::MemoryFailed)});
                 },
                 kErrMemoryFailed, 1},
        LinkCase{"EmptyReplyIsAProtocolError",
                 [](const Frame& r, int) { return ReplyTo(r, {}); }, kErrProtocol, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each open numbers its requests from a start of its own, so that a reply
// left on the line by an earlier program, which numbered from its own
// start, is not taken for this one's. Sixteen opens all starting alike
// would come of a fixed start (by chance: one in 2^120).
// A busy machine wakes the driver's thread late: the first part of the
// reply is read after the deadline has passed, and the rest is already
// there. A reply that came in time is taken, not dropped for a retry.
class LateWakingLine final : public SerialPort {
 public:
  explicit LateWakingLine(int& writes) : writes_(writes) {}
  SerialResult Write(const uint8_t* data, std::size_t length, int) override {
    FrameDecoder decoder;
    decoder.Feed(data, length);
    Frame request;
    if (decoder.Next(request) != FrameDecoder::Result::Frame) return SerialResult::Failed;
    ++writes_;
    const auto bytes = ReplyTo(request, {0});
    incoming_.assign(bytes.begin(), bytes.end());
    firstRead_ = true;
    return SerialResult::Ok;
  }
  SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                    int timeoutMs) override {
    std::size_t take = std::min(capacity, incoming_.size());
    if (firstRead_) {
      firstRead_ = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs + 30));
      take = std::min<std::size_t>(take, 3);
    }
    received = take;
    if (take == 0) return SerialResult::Timeout;
    std::copy(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(take), data);
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(take));
    return SerialResult::Ok;
  }

 private:
  int& writes_;
  bool firstRead_ = false;
  std::deque<uint8_t> incoming_;
};

TEST(LinkDeadline, AReplyThereByTheDeadlineIsTakenWhenTheThreadWakesLate) {
  int writes = 0;
  CameraLink link(std::make_unique<LateWakingLine>(writes), LinkTiming{20, 2});
  std::vector<uint8_t> reply;
  EXPECT_EQ(link.Transact(Command::Store, {}, reply), kErrNone);
  EXPECT_EQ(writes, 1) << "no retry for a reply that was there";
}

TEST(LinkSequence, EachOpenStartsFromAValueOfItsOwn) {
  std::set<uint8_t> starts;
  for (int open = 0; open < 16; ++open) {
    int writes = 0, silentReads = 0;
    uint8_t first = 0;
    const auto answer = [&](const Frame& r, int attempt) {
      if (attempt == 0) first = r.sequence;
      return ReplyTo(r, {0});
    };
    CameraLink link(std::make_unique<ScriptedLine>(answer, writes, silentReads), LinkTiming{20, 2});
    std::vector<uint8_t> reply;
    ASSERT_EQ(link.Transact(Command::Store, {}, reply), kErrNone);
    starts.insert(first);
  }
  EXPECT_GT(starts.size(), 1u);
}

void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);  // an empty value removes it
#else
  setenv(name, value, 1);
#endif
}

// The deadline from the environment: whole milliseconds from 1 to 60000,
// anything else keeps the default.
TEST(LinkTiming, TakesOnlyAWholeNumberOfMillisecondsFromTheEnvironment) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"250", 250},  {"1", 1},      {"60000", 60000}, {"1e9", 400}, {"0", 400},
               {"-5", 400},   {"60001", 400}, {"12ms", 400},   {"", 400},    {" 50", 400},
               {"+50", 400},  {"99999999999999999999", 400}};
  for (const auto& c : cases) {
    SetEnvironment("ZELCAM_TIMEOUT_MS", c.text);
    EXPECT_EQ(LinkTimingFromEnvironment().replyTimeoutMs, c.expected) << "'" << c.text << "'";
  }
  SetEnvironment("ZELCAM_TIMEOUT_MS", "");
  EXPECT_EQ(LinkTimingFromEnvironment().replyTimeoutMs, 400);
}

}  // namespace
}  // namespace zelcam::sim
