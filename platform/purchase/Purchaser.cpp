/*
 * Takes a purchase from product id to granted goods and keeps it across a restart. BuyProductID
 * puts the product's record into the save, and SendingPayment freezes it in a marker text held in
 * payments_. The SDK's success event writes that marker to the preferences, ProcessPurchase reads
 * it back, and ApplyGrant adds the goods, saves and deletes it. The marker's stamp is compared
 * with LastBuyTime in the save to tell whether the goods were already added. payments_ is shared
 * with the SDK's thread and is accessed under its lock.
 */
#include "platform/purchase/Purchaser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/time/TimeHelper.h"
#include "host/engine.h"
#include "host/main_thread.h"
#include "host/platform.h"
#include "host/templates.h"
#include "platform/ads/AdsController.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/net/MoneySpendReport.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/sdk/Toast.h"
#include "platform/shop/ShopConfig.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Purchaser);

namespace {

host::Ref<Purchaser> g_instance;

void Log(const std::string& line) { DebugUtils::Log(DebugType::Other, line); }

// The size check keeps the index behind the prefix in range, and the dot keeps a longer package
// name from matching: with package "a.b", "a.b.coin6" matches and "a.bc.coin6" does not.
bool StartsWithPackage(const std::string& id) {
    const std::string& package = GeneralConfig::PackageName;
    return id.size() > package.size() && id.compare(0, package.size(), package) == 0 && id[package.size()] == '.';
}

ShopConfigData Offer(const char* cost, int coins, std::string goods) {
    ShopConfigData d;
    d.CostMoney = cost;
    d.GoldNum = coins;
    d.Goods = std::move(goods);
    return d;
}

// The daily offers grow with the player's streak on them.
int StreakCount(int level) { return level <= 0 ? 1 : level == 1 ? 2 : 3; }

// Field names become the JSON keys that RecordFromJson looks up. Renaming a field therefore makes
// a marker written earlier lose that value, which then falls back to its default.
nlohmann::json RecordToJson(const ShopConfigData& r) {
    nlohmann::json j = nlohmann::json::object();
    ShopConfigData copy = r;
    ShopConfigData::VisitFields([&j](const char* name, const auto& field) { j[name] = field; }, copy);
    return j;
}

// The marker is our own file content, but a damaged preferences file is outside input all the same.
std::optional<ShopConfigData> RecordFromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    ShopConfigData r;
    bool ok = true;
    auto read = [&](const char* name, auto& field) {
        using T = std::decay_t<decltype(field)>;
        // An absent field keeps its default, so a marker written before a field was added still
        // reads. A field of the wrong type rejects the whole record instead.
        if (!j.contains(name)) return;
        const nlohmann::json& v = j[name];
        if constexpr (std::is_same_v<T, std::string>) {
            if (v.is_string())
                field = v.get<std::string>();
            else
                ok = false;
        } else {
            if (v.is_number_integer())
                field = v.get<T>();
            else
                ok = false;
        }
    };
    ShopConfigData::VisitFields(read, r);
    if (!ok) return std::nullopt;
    return r;
}

}  // namespace

// The marker in parsed form. An empty record means that the save held no product data when the
// marker was made, so there is nothing to grant.
struct Purchaser::Grant {
    std::string productId;
    int purchasingId = -1;
    bool isSale = false;
    bool isBank = false;
    std::optional<ShopConfigData> record;
    std::int64_t stamp = 0;
};

// Null until the first Purchaser wakes and again once that one is destroyed.
Purchaser* Purchaser::Instance() { return g_instance.get(); }

void Purchaser::OnWake() {
    if (!g_instance) g_instance = ref<Purchaser>();
    // Held by shared pointer because the success handler keeps its own reference and may run on
    // another thread.
    payments_ = std::make_shared<Payments>();
}

void Purchaser::OnStart() {
    // Only the registered instance subscribes, so one success is not taken by two handlers, each
    // with its own payments_.
    if (g_instance.get() != this) return;
    Log("Purchaser Start");
    // The SDK may report on its own thread, and the process may end right after: the marker is
    // written there and then, before the store's pending keys go.
    auto payments = payments_;
    const host::Ref<Purchaser> self = ref<Purchaser>();
    payEvent_ = &SdkProxy::Instance().events.OnPaySuccess;
    paySuccessHandler_ = payEvent_->Add([payments, self](const void*, const EmptyEventArgs&) {
        {
            // The lock spans the check, the removal of the payment and the write, so two events
            // arriving together cannot both pass the check and overwrite each other's marker.
            std::lock_guard guard(payments->lock);
            if (host::Prefs::HasKey(kGrantKey)) return;  // said twice: the first stands
            std::optional<Payments::Sent> answered = payments->TakeOldest();
            if (!answered) return;  // no payment of ours awaits an answer
            host::Prefs::SetString(kGrantKey, answered->marker);
        }
        // Restoring the callback touches the SDK controller, so it is moved to the main thread.
        // The marker is already written by then and does not depend on this step running.
        host::MainThread::Run([self] {
            if (self) self->KeepSuccessCallback();
        });
    });
    // The rows must be loaded before BuildProductTable reads them. The success handler is added
    // earlier still, so that it is in place before InitializePurchasing starts the SDK.
    ShopConfig::Load();
    BuildProductTable();
    // The save is loaded while the first scene wakes; a marker left by an ended run is granted now.
    if (UserDataManager::Instance().HasRecord()) ResolvePendingGrant();
    InitializePurchasing();
}

void Purchaser::OnDestroy() {
    // Unsubscribes through the pointer kept by OnStart, so the handler leaves the same event it
    // was added to.
    if (paySuccessHandler_ && payEvent_) payEvent_->Remove(paySuccessHandler_);
    paySuccessHandler_ = 0;
    payEvent_ = nullptr;
    if (g_instance.get() == this) g_instance = {};
}

bool Purchaser::IsInitialized() {
    SdkProxyController* sdk = SdkProxyController::Instance();
    return sdk && sdk->IsInitialized;
}

void Purchaser::InitializePurchasing() {
    if (IsInitialized()) return;
    if (SdkProxyController* sdk = SdkProxyController::Instance()) sdk->Initialize();
}

// ---- product ids ----

std::int32_t Purchaser::RoundPrice(const std::string& costMoney) {
    if (costMoney.empty()) return 0;
    const char* begin = costMoney.c_str();
    char* end = nullptr;
    // strtod reads the leading number and ignores what follows, so "6.99 USD" gives 6.99 and then
    // 7. Text without a leading number leaves end at begin and is refused.
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) {
        DebugUtils::LogWarning(DebugType::Other, "Purchaser: price \"" + costMoney + "\" is not a number");
        return 0;
    }
    const double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
    // The range is checked while the value is still a double, because converting an out-of-range
    // double to an integer is undefined.
    if (rounded > std::numeric_limits<std::int32_t>::max() || rounded < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(rounded);
}

// The rounded price is part of the id: a coin row costing "5.99" ends in ".coin6" and a pack row
// in ".pack6". Rows of one kind whose prices round alike get the same id.
std::string Purchaser::ShopProductId(const ShopConfigData& row) {
    return GeneralConfig::PackageName + (row.IsPack != 0 ? ".pack" : ".coin") +
           std::to_string(RoundPrice(row.CostMoney));
}

std::string Purchaser::SaleProductId(int saleId) {
    return GeneralConfig::PackageName + ".sale" + std::to_string(saleId);
}

std::string Purchaser::PayPointCode(const std::string& productId) {
    // Removes the package name and its dot, so "<package>.coin6" becomes "coin6". Ids without the
    // prefix, such as "limit1", are used as they are.
    if (StartsWithPackage(productId)) return productId.substr(GeneralConfig::PackageName.size() + 1);
    return productId;
}

void Purchaser::BuildProductTable() {
    // Slot 0 stays empty, shop rows take 1 to n and sale rows follow: with 8 shop rows, sale 2
    // lands in slot 10. Rows that do not fit are left out, and the cleared slots have an empty
    // productID, which BuyProduct refuses.
    iapItems.fill(IAPItem{});
    const int n = ShopConfig::GetShopItemCount();
    const int m = ShopConfig::GetSaleItemCount();
    for (int i = 1; i <= n && i < kProductSlots; ++i) {
        ShopConfigData row = ShopConfig::GetshopData(i);
        IAPItem& item = iapItems[i];
        item.price = RoundPrice(row.CostMoney);
        item.productID = ShopProductId(row);
        item.coinNum = row.GoldNum;
        item.onetime = false;
        item.tag = i;
        item.richProductID.clear();
        Log("product " + std::to_string(i) + ": " + item.productID + " coins " + std::to_string(item.coinNum) +
            " price " + std::to_string(item.price));
    }
    for (int j = 1; j <= m && n + j < kProductSlots; ++j) {
        ShopConfigData row = ShopConfig::GetSaleData(j);
        IAPItem& item = iapItems[n + j];
        item.coinNum = row.GoldNum;
        item.price = RoundPrice(row.CostMoney);
        item.onetime = false;
        item.tag = n + j;
        item.productID = item.richProductID = SaleProductId(j);
        Log("product " + std::to_string(n + j) + ": " + item.productID + " coins " + std::to_string(item.coinNum) +
            " price " + std::to_string(item.price));
    }
}

// Named offers are matched by id first. For any other id the bank and sale flags and PurchasingID
// decide and the id itself is not looked at, so those globals must be set before the call.
ShopConfigData Purchaser::GetShopConfigData(const std::string& productId) {
    const UserData& data = UserDataManager::Instance().GetService();
    if (productId == "limit1") return Offer("1", 2000, "1,2;2,2;3,2");
    if (productId == "daily6") {
        // Level 0 gives one of each item and 1500 coins, level 1 gives two and still 1500, and
        // level 2 or higher gives three and 2000. The unlimited-life entry stays at 30 minutes.
        const int level = data.DailyOfferLevel[0];
        const std::string k = std::to_string(StreakCount(level));
        return Offer("6", level < 2 ? 1500 : 2000, "1," + k + ";2," + k + ";7,30");
    }
    if (productId == "daily10") {
        const int level = data.DailyOfferLevel[1];
        const std::string k = std::to_string(StreakCount(level));
        return Offer("10", level < 2 ? 2500 : 3000, "5," + k + ";6," + k + ";7,30");
    }
    if (productId == "daily18") return Offer("18", 5000, "1,2;2,2;5,2;7,60");
    if (GlobalVariables::isBank) {
        // The coins are whatever the bank holds at this moment while the price is fixed.
        // MakeMarker copies the record, so a later change of the balance does not alter a payment
        // already sent.
        const int bank = UserDataManager::Instance().GetBankNum();
        return Offer("6", bank, bank > kBankRichThreshold ? "1,2;2,2;7,60" : "1,1;2,1;7,30");
    }
    if (GlobalVariables::isSale) return ShopConfig::GetSaleData(GlobalVariables::PurchasingID);
    return ShopConfig::GetshopData(GlobalVariables::PurchasingID);
}

// ---- goods ----

void Purchaser::GetGoods(int goodsID, int goodsNum) {
    UserData& d = UserDataManager::Instance().GetService();
    switch (goodsID) {
        case 1:
            d.bombNumber += goodsNum;
            break;
        case 2:
            d.rainBowBallNumber += goodsNum;
            break;
        case 3:
            d.doubleBeesNumber += goodsNum;
            break;
        case 4:
            d.malletNumber += goodsNum;
            break;
        case 5:
            d.magicMalletNumber += goodsNum;
            break;
        case 6:
            d.gloveNumber += goodsNum;
            break;
        case 7:
            // Goods 7 counts minutes and the save counts seconds. A running period is lengthened
            // from its original start: 30 minutes plus 60 more gives 1800 + 3600 = 5400 s.
            // Otherwise a new period starts now.
            if (d.unlimitedLife) {
                d.unlimitedLifeTM += static_cast<std::int64_t>(goodsNum) * 60;
            } else {
                d.unlimitedLife = true;
                d.unlimitedLifeStartTM = TimeHelper::LocalSeconds();
                d.unlimitedLifeTM = static_cast<std::int64_t>(goodsNum) * 60;
            }
            break;
        // Unknown ids are ignored, so the other entries of the same goods text are still granted.
        default:
            break;
    }
}

std::vector<std::pair<int, int>> Purchaser::ParseGoods(const std::string& goods) {
    std::vector<std::pair<int, int>> entries;
    std::size_t start = 0;
    // The comparison includes the size, so empty text makes one pass with an empty entry and
    // returns no pairs. The last entry sets start to size + 1, which ends the loop.
    while (start <= goods.size()) {
        std::size_t end = goods.find(';', start);
        if (end == std::string::npos) end = goods.size();
        const std::string entry = goods.substr(start, end - start);
        // Must advance before the continues below, or a skipped entry would be read again without
        // end. "1,2;;7,30" gives the pairs (1, 2) and (7, 30).
        start = end + 1;
        if (entry.empty()) continue;
        const std::size_t comma = entry.find(',');
        if (comma == std::string::npos) {
            DebugUtils::LogWarning(DebugType::Other, "Purchaser: goods entry \"" + entry + "\" has no count");
            continue;
        }
        char* idEnd = nullptr;
        char* numEnd = nullptr;
        const std::string idText = entry.substr(0, comma), numText = entry.substr(comma + 1);
        const long id = std::strtol(idText.c_str(), &idEnd, 10);
        const long num = std::strtol(numText.c_str(), &numEnd, 10);
        // Each number must use up its whole text, so "1,2x" and "1,2,3" are refused. The limits on
        // both values also make the casts to int below lossless.
        if (idText.empty() || numText.empty() || *idEnd != '\0' || *numEnd != '\0' || num < 0 || num > 1000000 ||
            id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
            DebugUtils::LogWarning(DebugType::Other, "Purchaser: goods entry \"" + entry + "\" is not two numbers");
            continue;
        }
        entries.emplace_back(static_cast<int>(id), static_cast<int>(num));
    }
    return entries;
}

void Purchaser::GrantGoods(const std::string& goods) {
    for (const auto& [id, num] : ParseGoods(goods)) GetGoods(id, num);
}

// ---- buying ----

void Purchaser::BuyProduct(int index) {
    Log("buy product index " + std::to_string(index));
    // Slot 0 and unfilled slots are refused through the ordinary failure path, so listeners and
    // the dialog hear of it.
    if (index < 1 || index >= kProductSlots || iapItems[index].productID.empty()) {
        DebugUtils::LogErrorAlways(DebugType::Other, "Purchaser: no product at index " + std::to_string(index));
        ProcessPurchaseFail();
        return;
    }
    Log("buy product " + iapItems[index].productID);
    BuyProductID(iapItems[index].productID);
}

void Purchaser::BuyProductID(const std::string& productId) {
    Log("buy product id " + productId);
    // Clears a marker whose goods are already in the save but could not be written before; left in
    // place, it would make the check below refuse this buy.
    SettleAppliedGrant();
    if (GrantPending() || PaymentWithStore()) {
        // Mixing a new record into a grant under way could hand out the wrong goods.
        DebugUtils::LogErrorAlways(DebugType::Other,
                                   "Purchaser: " + productId + " refused, a purchase is still being completed");
        Toast::ShowMessage(kStillGrantingMessage);
        return;
    }
    // Must come before SendingPayment, because MakeMarker copies productData into the marker.
    UserDataManager::Instance().GetService().productData = GetShopConfigData(productId);
    if (host::Device::Info().reachability == host::Reachability::NotReachable) {
        Log("Network NotReachable");
        // No payment has been registered yet, so the failure is announced directly.
        // OnPurchaseFailed would also remove the oldest unanswered payment, which belongs to an
        // earlier buy.
        ProcessPurchaseFail();
        return;
    }
    SdkProxyController* sdk = SdkProxyController::Instance();
    if (!IsInitialized() || !sdk) {
        Log("IAP Not IsInitialized");
        ProcessPurchaseFail();
        return;
    }
    // Both values are kept for RestorePurchases, which rebuilds the product record from them in a
    // later run.
    host::Prefs::SetString(kProductIdKey, productId);
    host::Prefs::SetInt(kPurchasingIdKey, GlobalVariables::PurchasingID);  // each change is written at once
    const PayPoint point = SdkProxyController::GetPayPoint(PayPointCode(productId));
    // The payment must be registered before Pay is called: the success event may arrive at once,
    // and it writes no marker when it finds no payment.
    SendingPayment(productId);
    host::Ref<Purchaser> self = ref<Purchaser>();
    sdk->Pay(
        point.id, "", "", 0,
        [self] {
            if (self) self->ProcessPurchase();
        },
        [self](const FailedEventArgs&) {
            if (self) self->OnPurchaseFailed();
        },
        [self] {
            if (self) self->OnPurchaseFailed();
        });
}

// ---- the grant marker ----

bool Purchaser::GrantPending() { return host::Prefs::HasKey(kGrantKey); }

// Returns empty both when there is no marker and when it cannot be read; callers that need the
// difference ask GrantPending as well.
std::optional<Purchaser::Grant> Purchaser::ReadGrant() {
    if (!GrantPending()) return std::nullopt;
    const std::string text = host::Prefs::GetString(kGrantKey);
    // With exceptions turned off, damaged text yields a discarded value, which fails the is_object
    // test below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    Grant g;
    if (!j.is_object() || !j.contains("stamp") || !j["stamp"].is_number_integer()) {
        DebugUtils::ContentError(host::DataFolder::File("prefs.json"),
                                 std::string(kGrantKey) + ": not a grant record: " + text);
        return std::nullopt;
    }
    // The stamp is the one required field, since without it a grant cannot be told from one
    // already applied. The others keep their defaults when absent or of the wrong type.
    g.stamp = j["stamp"].get<std::int64_t>();
    if (j.contains("productId") && j["productId"].is_string()) g.productId = j["productId"].get<std::string>();
    if (j.contains("purchasingId") && j["purchasingId"].is_number_integer())
        g.purchasingId = j["purchasingId"].get<int>();
    if (j.contains("isSale") && j["isSale"].is_boolean()) g.isSale = j["isSale"].get<bool>();
    if (j.contains("isBank") && j["isBank"].is_boolean()) g.isBank = j["isBank"].get<bool>();
    // A null record is accepted and leaves g.record empty, while a malformed one voids the whole
    // marker.
    if (j.contains("record") && !j["record"].is_null()) {
        g.record = RecordFromJson(j["record"]);
        if (!g.record) {
            DebugUtils::ContentError(host::DataFolder::File("prefs.json"),
                                     std::string(kGrantKey) + ".record: malformed");
            return std::nullopt;
        }
    }
    return g;
}

// The caller must hold the lock. Given-up payments were sent before the current one, so they are
// matched first: with payment 1 given up and 2 current, the next answer goes to 1 and the one
// after to 2.
std::optional<Purchaser::Payments::Sent> Purchaser::Payments::TakeOldest() {
    std::optional<Sent> taken;
    if (!givenUp.empty()) {
        taken = std::move(givenUp.front());
        givenUp.pop_front();
    } else if (current) {
        taken = std::move(current);
        // Moving out of an optional leaves it engaged, so without the reset PaymentWithStore would
        // still see a payment.
        current.reset();
    }
    return taken;
}

bool Purchaser::PaymentWithStore() const {
    std::lock_guard guard(payments_->lock);
    // Given-up payments do not count here, which is what lets a new buy start after the timeout.
    return payments_->current.has_value();
}

void Purchaser::SendingPayment(const std::string& productId) {
    std::uint64_t serial = 0;
    {
        std::lock_guard guard(payments_->lock);
        serial = ++payments_->lastSerial;
        // Strictly later than the last grant and than any payment still unanswered, so a stamp
        // tells this grant from every other.
        const std::int64_t stamp = std::max({TimeHelper::LocalSeconds(),
                                             UserDataManager::Instance().GetService().LastBuyTime + 1,
                                             payments_->lastStamp + 1});
        // Example: with the clock at 1000, LastBuyTime 1000 and lastStamp 1003, the stamp is 1004.
        // It keeps growing even when the device clock is set back.
        payments_->lastStamp = stamp;
        // The marker text is finished here, while the save and the globals still describe this
        // product. The event handler then just writes a ready string and does not read game state
        // from the SDK's thread.
        payments_->current = Payments::Sent{serial, productId, MakeMarker(productId, stamp)};
    }
    StartRoutine(GiveUpUnanswered(serial));
}

host::Routine Purchaser::GiveUpUnanswered(std::uint64_t serial) {
    // Real time: the store's window may hold the game paused.
    co_await host::RealSeconds(kPayAnswerTimeout);
    std::string productId;
    {
        std::lock_guard guard(payments_->lock);
        // Comparing serials matters because this payment may have been answered during the wait
        // and a newer one may be current; that one has its own routine.
        if (!payments_->current || payments_->current->serial != serial) co_return;  // answered
        productId = payments_->current->productId;
        // Moved aside rather than dropped, so TakeOldest can still find its marker when a success
        // arrives late.
        payments_->givenUp.push_back(std::move(*payments_->current));
        payments_->current.reset();
    }
    DebugUtils::LogErrorAlways(DebugType::Other, "Purchaser: the store has not answered the payment for " + productId +
                                                     " in " + std::to_string(static_cast<int>(kPayAnswerTimeout)) +
                                                     " s; it is given up and a new buy may start (a late success "
                                                     "is still granted)");
}

void Purchaser::KeepSuccessCallback() {
    SdkProxyController* sdk = SdkProxyController::Instance();
    // An existing callback is left alone; one is set only when the slot is empty, so a success
    // that comes after it was cleared still reaches ProcessPurchase.
    if (!sdk || sdk->_OnPaySuccess) return;
    host::Ref<Purchaser> self = ref<Purchaser>();
    sdk->_OnPaySuccess = [self] {
        if (self) self->ProcessPurchase();
    };
}

std::string Purchaser::MakeMarker(const std::string& productId, std::int64_t stamp) const {
    const UserData& d = UserDataManager::Instance().GetService();
    nlohmann::json j = {{"productId", productId},
                        {"purchasingId", GlobalVariables::PurchasingID},
                        {"isSale", GlobalVariables::isSale},
                        {"isBank", GlobalVariables::isBank},
                        {"record", d.productData ? RecordToJson(*d.productData) : nlohmann::json()},
                        {"stamp", stamp}};
    // The replace handler substitutes invalid UTF-8 instead of throwing, so an odd character in a
    // text field cannot stop the payment from being registered.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Purchaser::SettleAppliedGrant() {
    std::optional<Grant> g = ReadGrant();
    // Equal stamps mean that the goods are already in the loaded save and just the write to disk
    // is outstanding. The save is tried again, and if that fails the marker stays for the next
    // attempt.
    if (!g || UserDataManager::Instance().GetService().LastBuyTime != g->stamp) return;
    if (UserDataManager::Instance().SaveAndWait()) host::Prefs::DeleteKey(kGrantKey);
}

bool Purchaser::SuccessAwaitsGrant() {
    SettleAppliedGrant();
    if (!GrantPending()) return false;
    std::optional<Grant> g = ReadGrant();
    // An unreadable marker counts as awaiting, and ProcessPurchaseSuccess then falls back to the
    // record in the save. A readable one counts only while its stamp differs from LastBuyTime.
    return !g || UserDataManager::Instance().GetService().LastBuyTime != g->stamp;
}

void Purchaser::ApplyGrant(const ShopConfigData& record, std::int64_t stamp) {
    UserData& d = UserDataManager::Instance().GetService();
    d.coin += record.GoldNum;
    GrantGoods(record.Goods);
    const int money = RoundPrice(record.CostMoney);
    d.moneySpend += money;
    // Set before the save so that goods and stamp reach the disk together. If the run ends after
    // the save but before the marker is deleted, the next start finds equal stamps and deletes the
    // marker without granting again.
    d.LastBuyTime = stamp;
    // The marker goes only once the goods are on disk; a failed write keeps it for the next start.
    // The spend is reported once the grant has landed, so a grant made again is not reported twice.
    if (UserDataManager::Instance().SaveAndWait()) {
        host::Prefs::DeleteKey(kGrantKey);
        MoneySpend(money);
    } else {
        DebugUtils::LogErrorAlways(DebugType::Other, "Purchaser: the save failed, the purchase stays pending");
    }
}

// Returns whether a marker was found, not whether goods were granted: unreadable, already applied
// and recordless markers are removed and also give true.
bool Purchaser::ResolvePendingGrant() {
    // Tells RestorePurchases that this step has run, so it is not repeated there.
    resolvedAtStart_ = true;
    if (!GrantPending()) return false;
    std::optional<Grant> g = ReadGrant();
    if (!g) {
        host::Prefs::DeleteKey(kGrantKey);
        return true;
    }
    UserData& d = UserDataManager::Instance().GetService();
    if (d.LastBuyTime == g->stamp) {
        Log("Purchaser: the purchase " + g->productId + " was already granted");
        host::Prefs::DeleteKey(kGrantKey);
        return true;
    }
    if (!g->record) {
        DebugUtils::ProcessExceptionReportCustom("No purchasingData");
        host::Prefs::DeleteKey(kGrantKey);
        return true;
    }
    Log("Purchaser: granting the purchase " + g->productId + " an ended run left behind");
    // The globals and the success dialog are left alone on this path; the record goes back into
    // the save, and goods, stamp and analytics follow from it.
    d.productData = g->record;
    // Its dialog turns advertising off when it hears of the success; after a restart nobody listens.
    if (g->productId == "remove_ads") {
        if (AdsController* ads = AdsController::Instance()) ads->RemoveAds();
        else host::Prefs::SetInt(AdsController::kNoAdsKey, 1);
    }
    ApplyGrant(*g->record, g->stamp);
    SendPurchaseAnalytics(*g->record);
    return true;
}

// ---- answers ----

void Purchaser::ProcessPurchase() {
    Log("validPurchase success");
    // Every success of ours left its marker; without one it was granted already or was no
    // payment of ours, and granting the record again would pay out twice.
    if (!SuccessAwaitsGrant()) {
        Log("Purchaser: no payment awaits this success; nothing more is granted");
        return;
    }
    ProcessPurchaseSuccess();
    Timer::Schedule(this, kPurchasingClearDelay, [] { GlobalVariables::Purchasing = false; });
}

void Purchaser::ReportLater(const std::string& what) {
    // The text is captured by value because the timer fires after this call has returned.
    Timer::Schedule(this, kErrorReportDelay, [what] {
        DebugUtils::ProcessExceptionReportCustom(what);
        AnalyticsRecorder::Event("PurchaseSuccessException", {{"PurchaseSuccessException", what}});
    });
}

void Purchaser::ProcessPurchaseSuccess() {
    GlobalVariables::PurchaseSuccess = true;
    UserData& d = UserDataManager::Instance().GetService();
    // These are the values used when no marker can be read: the record last put into the save,
    // stamped with the current time.
    std::optional<ShopConfigData> record = d.productData;
    std::int64_t stamp = TimeHelper::LocalSeconds();
    if (std::optional<Grant> g = ReadGrant()) {
        // The marker holds what was bought when the SDK said so; it wins over anything set since.
        record = g->record;
        stamp = g->stamp;
        // The globals are put back as well, because the player may have opened another product
        // before the answer came and listeners read them.
        GlobalVariables::PurchasingID = g->purchasingId;
        GlobalVariables::isSale = g->isSale;
        GlobalVariables::isBank = g->isBank;
        d.productData = record;
    }
    if (!record) {
        // Without a record the marker can never be granted, and leaving it would make BuyProductID
        // refuse each later purchase.
        host::Prefs::DeleteKey(kGrantKey);
        ReportLater("No purchasingData");
        return;
    }
    if (host::Engine::Get().activeScene().name() == "LogoScene") ReportLater("Crash When Resume!");
    ApplyGrant(*record, stamp);
    SendPurchaseAnalytics(*record);
    // Sent after ApplyGrant, so listeners that read the save already see the new coins and goods.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ProcessPurchaseSuccess, *record);
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::PurchaseSuccessDlg, *record);
}

void Purchaser::OnPurchaseFailed() {
    {
        std::lock_guard guard(payments_->lock);
        // A failure is matched to the oldest unanswered payment, as a success is. Its marker is
        // discarded without reaching the preferences, so nothing is granted for it.
        payments_->TakeOldest();
    }
    ProcessPurchaseFail();
    GlobalVariables::PurchaseSuccess = false;
}

void Purchaser::ProcessPurchaseFail() {
    GlobalVariables::PurchaseSuccess = false;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ProcessPurchaseFail);
    // The same dialog type serves both outcomes; opened without a record, it stands for a failure.
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::PurchaseSuccessDlg);
}

void Purchaser::RestorePurchases() {
    if (!IsInitialized()) {
        ProcessPurchaseFail();
        Log("RestorePurchases FAIL. Not initialized.");
        return;
    }
    // Covers the case where OnStart found no loaded save and left the marker untouched.
    if (!resolvedAtStart_ && UserDataManager::Instance().HasRecord()) ResolvePendingGrant();
    if (!host::Prefs::HasKey("payId")) return;
    if (GrantPending()) return;  // the grant under way finishes first
    const int payId = host::Prefs::GetInt("payId");
    const std::string productId = host::Prefs::GetString(kProductIdKey);
    // Must be restored before GetShopConfigData, which uses it to pick the row for ids that are
    // not named offers.
    GlobalVariables::PurchasingID = host::Prefs::GetInt(kPurchasingIdKey);
    UserDataManager::Instance().GetService().productData = GetShopConfigData(productId);
    // The check is registered like a new payment, since the success event needs an entry to take
    // its marker from.
    SendingPayment(productId);
    host::Ref<Purchaser> self = ref<Purchaser>();
    SdkProxyController::Instance()->CheckPay(
        payId,
        [self] {
            if (self) self->ProcessPurchase();
        },
        [self](const FailedEventArgs&) {
            if (self) self->OnPurchaseFailed();
        });
}

// ---- prices ----

std::string Purchaser::GetProductPrice(int index) {
    double ignored = 0;
    return GetProductPrice(index, ignored);
}

std::string Purchaser::GetProductPrice(int index, double& Price) {
    // Set first so that the caller gets 0, not an old value, when the index is out of range.
    Price = 0;
    if (index < 0 || index >= kProductSlots) return "";
    const PayPoint point = SdkProxyController::GetPayPoint(PayPointCode(iapItems[index].productID));
    Price = point.localizedPrice;
    return point.localizedPriceString.value_or("");
}

std::string Purchaser::GetProductPrice(const std::string& productID) {
    // Cuts by length without comparing the prefix, so it expects a full product id:
    // "<package>.coin6" gives "coin6", and a shorter text gives an empty code.
    const std::size_t cut = GeneralConfig::PackageName.size() + 1;
    const std::string code = productID.size() >= cut ? productID.substr(cut) : "";
    return SdkProxyController::GetPayPoint(code).localizedPriceString.value_or("");
}

// ---- reports ----

void Purchaser::SendPurchaseAnalytics(const ShopConfigData& data) {
    const UserData& d = UserDataManager::Instance().GetService();
    // Runs after ApplyGrant, so the balance tested already includes the coins just bought. Above
    // either limit the purchase is left out of the analytics, while the goods stay granted.
    if (d.coin > kAnalyticsMaxCoins || d.scrollNum > kAnalyticsMaxScrolls) return;
    AnalyticsRecorder::Pay(RoundPrice(data.CostMoney), 1, data.GoldNum);  // source 1: the app store
}

void Purchaser::MoneySpend(int Money) { StartRoutine(MoneySpendReport::Send(Money)); }

void Purchaser::AnalyticsMoneySpend(int Money) { MoneySpend(Money); }

void Purchaser::SendAnalyticsDataFailSave(const std::string& savaData) {
    MoneySpendReport::SendAnalyticsDataFailSave(savaData);
}

void Purchaser::FakeProcessPurchase(const std::string& productID) {
    // The id is merely logged. What is granted comes from a readable marker or else from
    // productData in the save, and the SuccessAwaitsGrant check of ProcessPurchase is bypassed, so
    // repeated calls grant again.
    Log("fake purchase " + productID);
    ProcessPurchaseSuccess();
}

}  // namespace fh
