/*
 * Runs a local HTTP server for tests and steps the game while its uploads travel. A handler on the
 * server's side decodes a request, records it under a lock and, if replies are held, waits before
 * answering. The test thread reads copies of what arrived and may change the reply meanwhile. The
 * fixture points the data folder at a temporary directory before it loads the record, collects log
 * lines, and lets network traffic proceed between frames.
 */
#pragma once
// A real HTTP server on 127.0.0.1 (on its own thread) that records what arrives and answers with a
// set reply; and a test with a throw-away data folder, a known record and the uploads' settings.
#include <unistd.h>

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"
#include "platform/net/ReportQueue.h"

struct ArrivedRequest {
    std::string path;
    std::string contentType;
    std::string body;                               // as sent
    std::vector<std::pair<std::string, std::string>> fields;  // decoded
    std::map<std::string, std::string> query;                 // decoded
    httplib::Headers headers;                                  // names in any case
    // An absent header gives "<missing>", so it can be told from one sent empty.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "<missing>" : it->second;
    }
    // Returns the first field of that name; later duplicates stay in fields in the order sent.
    std::string Field(const std::string& name) const {
        for (auto& [n, v] : fields)
            if (n == name) return v;
        return "<missing>";
    }
};

// Decodes form encoding: "%41+b" becomes "A b". A percent sign with fewer than two characters
// after it is kept as it stands. The two characters must be hex digits, as std::stoi throws when
// it finds no number.
inline std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

class TestServer {
public:
    // `port` 0: any free port.
    explicit TestServer(int port = 0) {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            ArrivedRequest r{req.path, req.get_header_value("Content-Type"), req.body, {}, {}, req.headers};
            // A name repeated in the query keeps its last value, unlike fields, which keeps all of
            // them.
            for (const auto& [name, value] : req.params) r.query[name] = value;
            std::stringstream in(req.body);
            for (std::string pair; std::getline(in, pair, '&');) {
                auto eq = pair.find('=');
                // The split at the first equals sign comes before decoding, so "a=b%26c" yields
                // the value "b&c". A pair without an equals sign becomes a name with an empty
                // value.
                r.fields.emplace_back(PercentDecode(pair.substr(0, eq)),
                                      eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1)));
            }
            std::unique_lock<std::mutex> g(lock_);
            arrived_.push_back(r);
            changed_.notify_all();
            // Waiting gives up the lock, so a test can call Arrived(), Reply() or Release()
            // meanwhile. The reply is read after the wait, so one set while requests are held is
            // the one sent.
            changed_.wait(g, [this] { return !holding_; });
            res.set_content(reply_, "text/plain");
            if (!responseHeader_.empty()) res.set_header("response", responseHeader_);
        };
        server_.Post(".*", handler);
        server_.Get(".*", handler);
        // The port is bound before the thread starts, so Url() is valid once the constructor
        // returns. A failed bind leaves -1, which also skips the wait for a server that would not
        // run.
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        // One request per connection, so stopping never waits on an idle kept-alive connection.
        server_.set_keep_alive_max_count(1);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost: wait for it to run.
        while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
    }
    ~TestServer() { Stop(); }
    void Stop() {
        // Held handlers must be let go first, or the server could not finish and the join would
        // hang. The joinable check lets the destructor call this again after an explicit stop.
        Release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string Url(const std::string& path = "/report") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Reply(const std::string& body) {
        std::lock_guard<std::mutex> g(lock_);
        reply_ = body;
    }
    void ResponseHeader(const std::string& value) {
        std::lock_guard<std::mutex> g(lock_);
        responseHeader_ = value;
    }
    // While held, requests are recorded but not answered.
    void Hold() {
        std::lock_guard<std::mutex> g(lock_);
        holding_ = true;
    }
    void Release() {
        std::lock_guard<std::mutex> g(lock_);
        holding_ = false;
        changed_.notify_all();
    }
    std::vector<ArrivedRequest> Arrived() {
        std::lock_guard<std::mutex> g(lock_);
        return arrived_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    // Guards the recorded requests, the reply, the response header and the holding flag, which the
    // server's threads and the test share.
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ArrivedRequest> arrived_;
    std::string reply_ = "success";
    std::string responseHeader_;
    bool holding_ = false;
};

class NetTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The process id and test name keep tests running side by side apart; a leftover folder of
        // the same name is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("fh_net_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Device::Reload();
        host::Device::Mutable().versionName = "1.0.12";
        engine().clock().SetNowUtc(1773144000.0);
        fh::NetworkConfig::ResetForTests();
        fh::UserDataManager::ResetForTests();
        // A fatal failure here keeps the test body from running without a loaded record.
        ASSERT_TRUE(fh::UserDataManager::Instance().Load());
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        fh::UserDataManager::ResetForTests();
        fh::NetworkConfig::ResetForTests();
        CoreTest::TearDown();
        host::Device::Reload();
        std::error_code ec;
        // The error code overload reports a failed removal instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // Steps frames (at most `frames`) until pred holds; between frames the test thread waits for
    // network traffic, never the game.
    bool StepUntil(const std::function<bool()>& pred, int frames = 2000) {
        // Check the result: the frames may run out before pred holds.
        return engine().StepUntil(
            [&] {
                fh::FormPost::WaitForTraffic(20);
                return pred();
            },
            frames);
    }
    static std::string Queue(const char* file) { return fh::ReportQueue::Read(file); }
    static void WriteQueue(const char* file, const std::string& text) {
        // An output stream does not create folders, so the folder must exist first. Opening the
        // file replaces its former content.
        std::filesystem::create_directories(host::DataFolder::Path());
        std::ofstream(fh::ReportQueue::Path(file), std::ios::binary) << text;
    }
    bool Logged(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    fh::UserData& Record() { return fh::UserDataManager::Instance().GetService(); }

    std::filesystem::path dir;
    std::vector<std::string> lines;
};
