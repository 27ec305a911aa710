#pragma once
// The purchase flow: the table of store products built from the catalogue, buying through the SDK
// controller, granting what was bought, and finishing payments an ended run left behind.
//
// A paid purchase is never lost: the moment the SDK reports a pay success, a grant marker (the
// preference "_purchaseGrant") records what is being bought and the LastBuyTime the grant will
// stamp. It is cleared only once the goods are granted and saved. A marker found at start is
// granted once, unless the save already carries its stamp. While a marker is pending, or a payment
// is with the store, further buys are refused.
//
// A store that never answers must not shut the shop for the rest of the run: a payment with no
// answer after kPayAnswerTimeout is given up (logged) and a new buy may start. The store's answers
// name no payment, so they are matched to the payments in the order these were sent: a late
// success of a given-up payment is granted as that payment, once.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/routine.h"
#include "platform/ShopConfigData.h"
#include "platform/sdk/SdkEvent.h"
#include "platform/purchase/IAPItem.h"

namespace fh {

class Purchaser final : public host::Behaviour {
public:
    static constexpr int kProductSlots = 100;
    static constexpr const char* kProductIdKey = "_productId";
    static constexpr const char* kPurchasingIdKey = "_purchasingId";
    static constexpr const char* kGrantKey = "_purchaseGrant";
    // Purchase ids of the built-in offers.
    static constexpr int kRemoveAdsId = 97;
    static constexpr int kLimitOfferId = 98;
    static constexpr int kDailyOfferId = 99;
    static constexpr float kErrorReportDelay = 1.0f;
    static constexpr float kPurchasingClearDelay = 60.0f;
    // Real seconds a payment may stay with the store unanswered before it is given up.
    static constexpr double kPayAnswerTimeout = 120.0;
    // Above these the pay event is not sent (such a player is not a real buyer).
    static constexpr int kAnalyticsMaxCoins = 4999999;
    static constexpr int kAnalyticsMaxScrolls = 999;
    static constexpr int kBankRichThreshold = 11999;
    static constexpr const char* kStillGrantingMessage = "A purchase is still being completed. Please wait a moment.";

    // The purchase component of the running game; null when there is none.
    static Purchaser* Instance();

    std::array<IAPItem, kProductSlots> iapItems{};

    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;

    // The SDK controller's state; false without one.
    static bool IsInitialized();
    static void InitializePurchasing();

    void BuyProduct(int index);
    void BuyProductID(const std::string& productId);
    // The record of what is being bought, by the built-in offers and the catalogue.
    static ShopConfigData GetShopConfigData(const std::string& productId);
    // One goods entry applied to the save record (not saved).
    static void GetGoods(int goodsID, int goodsNum);
    // Applies a goods string ("1,2;2,2;7,30"); malformed entries are skipped.
    // The entries of a goods string ("id,count;id,count"); malformed entries are logged and left out.
    static std::vector<std::pair<int, int>> ParseGoods(const std::string& goods);
    static void GrantGoods(const std::string& goods);

    void ProcessPurchase();
    void ProcessPurchaseSuccess();
    void OnPurchaseFailed();
    void ProcessPurchaseFail();
    void RestorePurchases();

    std::string GetProductPrice(int index);
    std::string GetProductPrice(int index, double& Price);
    std::string GetProductPrice(const std::string& productID);

    static void SendPurchaseAnalytics(const ShopConfigData& data);
    void MoneySpend(int Money);
    void AnalyticsMoneySpend(int Money);
    static void SendAnalyticsDataFailSave(const std::string& savaData);
    void FakeProcessPurchase(const std::string& productID);
    void GiveProduct() {}

    // Fills the product table from the catalogue as it is now.
    void BuildProductTable();

    // Product ids and prices.
    static std::int32_t RoundPrice(const std::string& costMoney);  // halves to the even neighbour; 0 when not a number
    static std::string ShopProductId(const ShopConfigData& row);
    static std::string SaleProductId(int saleId);
    static std::string PayPointCode(const std::string& productId);  // the package prefix cut when present

    // A grant is under way: the SDK reported success and the goods are not yet saved.
    static bool GrantPending();
    // A payment was sent to the store and has had no answer yet (nor been given up).
    bool PaymentWithStore() const;
    // Start-up: grants a marker an ended run left behind, once. True when one was found.
    bool ResolvePendingGrant();

private:
    struct Grant;
    static std::optional<Grant> ReadGrant();
    void ReportLater(const std::string& what);
    void ApplyGrant(const ShopConfigData& record, std::int64_t stamp);

    // The payments sent to the store and not yet answered, shared with the SDK's thread: the
    // marker of a payment is written the moment the store reports its success, on whichever
    // thread that comes, before the process may end.
    struct Payments {
        struct Sent {
            std::uint64_t serial = 0;
            std::string productId;
            std::string marker;
        };
        std::mutex lock;
        std::optional<Sent> current;  // with the store
        std::deque<Sent> givenUp;     // no answer in time; oldest first
        std::uint64_t lastSerial = 0;
        std::int64_t lastStamp = 0;
        // The payment an answer belongs to: the oldest sent. Call under the lock.
        std::optional<Sent> TakeOldest();
    };
    std::shared_ptr<Payments> payments_;
    SdkEvent<EmptyEventArgs>* payEvent_ = nullptr;
    int paySuccessHandler_ = 0;
    // The grant marker for a payment of the record now in the save record.
    std::string MakeMarker(const std::string& productId, std::int64_t stamp) const;
    // Records the payment about to be sent and starts the wait for its answer.
    void SendingPayment(const std::string& productId);
    host::Routine GiveUpUnanswered(std::uint64_t serial);
    // A late answer may come after the controller used the success callback on another payment.
    void KeepSuccessCallback();
    // A grant applied in memory whose save failed: saves again and clears the marker when it lands.
    void SettleAppliedGrant();
    // A reported success whose marker waits to be granted (not one applied already).
    bool SuccessAwaitsGrant();
    bool resolvedAtStart_ = false;
};

}  // namespace fh
