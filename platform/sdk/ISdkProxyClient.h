/*
 * Declares the contract between the game and a channel SDK client: plain calls for requests, and a
 * set of events for answers that come later. A caller subscribes through Events() first, then
 * makes requests such as Pay or Login, whose void results say nothing about success. Questions
 * such as GetChannel or GetPayPoint return their answer directly.
 */
#pragma once
// What a channel SDK client offers the game: fourteen events and the requests behind them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdk/SdkBridge.h"
#include "platform/sdk/SdkEvent.h"

namespace fh {

// The events every SDK client raises, in this order. Handlers get (sender, record).
struct SdkProxyEvents {
    SdkEvent<EmptyEventArgs> OnPaySuccess;
    SdkEvent<FailedEventArgs> OnPayFailure;
    SdkEvent<EmptyEventArgs> OnPayCanceled;
    // The redeemed reward travels in the record as a type and an amount, unlike a payment success,
    // whose record is empty.
    SdkEvent<RewardEventArgs> OnExcodeSuccess;
    SdkEvent<FailedEventArgs> OnExcodeFailure;
    SdkEvent<EmptyEventArgs> OnExcodeCanceled;
    SdkEvent<EmptyEventArgs> OnExitConfirm;
    SdkEvent<EmptyEventArgs> OnExitCancel;
    SdkEvent<EmptyEventArgs> OnInitSuccess;
    SdkEvent<LoginEventArgs> OnLoginSuccess;
    SdkEvent<FailedEventArgs> OnLoginFailure;
    SdkEvent<EmptyEventArgs> OnLogout;
    SdkEvent<LoginEventArgs> OnUserDataLoaded;
    SdkEvent<LoginEventArgs> OnUserDataUpdate;
};

// The abstract client that game code holds, so callers do not depend on the class behind it.
class ISdkProxyClient {
public:
    // Virtual because the factory hands clients out as unique_ptr to this interface and they are
    // destroyed through it.
    virtual ~ISdkProxyClient() = default;
    // Returns a reference, so handlers are added to the client's own events and not to a copy.
    virtual SdkProxyEvents& Events() = 0;

    virtual void Init() = 0;
    virtual std::string GetConfig() = 0;
    virtual std::string GetChannel() = 0;
    virtual void Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice) = 0;
    virtual void CheckPay(int32_t payId, const std::string& payCode) = 0;
    virtual void Exit() = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void LoadUserData() = 0;
    virtual void UpdateUserData(const std::string& data) = 0;
    virtual void ExCode() = 0;
    virtual void ExCode(const std::string& code) = 0;
    // The result is a value and cannot be null; test it with IsEmpty() to recognise a pay point
    // that does not exist.
    virtual PayPoint GetPayPoint(int32_t payId) = 0;
    virtual std::vector<PayPoint> GetPayPoints() = 0;
    virtual void OpenTerms() = 0;
    virtual void OpenPrivacy() = 0;
    virtual std::string GetAppInfo(const std::string& k, const std::string& defVal) = 0;
    virtual void OnMoreGames() = 0;
    virtual std::string GetAppName() = 0;
    virtual std::string GetPackageName() = 0;
    virtual std::string GetVersionName() = 0;
    virtual int32_t GetVersionCode() = 0;
    virtual void LogEvent(const std::string& name, const std::string& data) = 0;
    virtual void ShowToast(const std::string& msg, int32_t duration) = 0;
    virtual void SetFloatAdPosition(AdPosition position) = 0;
    virtual void ShowFloatAd(AdPosition position) = 0;
    virtual void HideFloatAd() = 0;
    virtual bool IsStartFromGameCenter() = 0;
    virtual void StartFromGameCenter() = 0;
};

}  // namespace fh
