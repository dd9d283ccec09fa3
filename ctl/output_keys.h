// The names in zelcam-ctl's JSON output that a settings file does not have
// (those it has are the file's, control/settings_file.h). Each written once.
#ifndef ZELCAM_CTL_OUTPUT_KEYS_H
#define ZELCAM_CTL_OUTPUT_KEYS_H

namespace zelcam::ctl::output_keys {

inline constexpr char kPort[] = "port";
inline constexpr char kExposureLines[] = "exposure_lines";
inline constexpr char kRateIndex[] = "rate_index";
inline constexpr char kExposureRangeUs[] = "exposure_range_us";
inline constexpr char kFailedReads[] = "failed_reads";
inline constexpr char kError[] = "error";
inline constexpr char kErrorCode[] = "error_code";
inline constexpr char kSaved[] = "saved";
inline constexpr char kStored[] = "stored";
inline constexpr char kApplied[] = "applied";
inline constexpr char kNotApplied[] = "not_applied";
inline constexpr char kUnknown[] = "unknown";

}  // namespace zelcam::ctl::output_keys

#endif
