#include "platform/analytics/SdkManager.h"

#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {
void SdkManager::InitSDK() { AnalyticsRecorder::Event("sdk_start"); }
}  // namespace fh
