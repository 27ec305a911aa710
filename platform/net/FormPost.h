#pragma once
// HTTP requests of the game: form POSTs and GETs over one process-wide curl multi handle,
// advanced once per frame at frame start, so nothing blocks a frame and nothing runs on a thread.
//
//   auto post = FormPost::Start(address, {{"data", line}});
//   host::Until reply{[post] { return post->Done(); }};
//   co_await reply;
//   if (post->Ok() && post->Body() == "success") ...
//
// Dropping the last handle of a request that is still running aborts it (a routine whose owner is
// destroyed takes its request with it).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fh {

class FormPost final {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static constexpr long ConnectTimeoutMs = 5000;
    static constexpr long TotalTimeoutMs = 15000;
    // A reply body beyond this is cut off and the request fails.
    static constexpr std::size_t MaxBodyBytes = 1u << 20;

    // Starts a POST of `fields` (in order) as application/x-www-form-urlencoded. An empty address
    // gives a request that is done at once with a transport error.
    static std::shared_ptr<FormPost> Start(const std::string& url, const Fields& fields);
    // Starts a GET, with `headers` added to the request. A header that could end the header line
    // early (a name that is not a plain token, a line break in a value) fails the request at once.
    static std::shared_ptr<FormPost> StartGet(const std::string& url, const Headers& headers = {});

    bool Done() const { return done_; }
    // No transport error: a reply arrived and its status is below 400 (a 4xx or 5xx reply counts
    // as an error, with "HTTP <status>" as its text).
    bool Ok() const { return done_ && error_.empty(); }
    long Status() const { return status_; }
    const std::string& Body() const { return body_; }
    const std::string& Error() const { return error_; }
    // A reply header by name (case does not matter); none when absent.
    std::optional<std::string> Header(const std::string& name) const;

    // "a=1&b=x%20y": every name and value percent-encoded, unreserved characters kept.
    static std::string EncodeForm(const Fields& fields);
    static std::string PercentEncode(const std::string& text);

    // Advances every running request; the engine's frame-start hook calls it.
    static void Pump();
    // For tools and tests, never the game: blocks until a running request has news or `maxMs` pass.
    static void WaitForTraffic(int maxMs);
    static std::size_t Running();

    FormPost(const FormPost&) = delete;
    FormPost& operator=(const FormPost&) = delete;
    ~FormPost();

private:
    FormPost() = default;
    static std::shared_ptr<FormPost> Begin(const std::string& url, const std::string* body, const Headers& headers);
    void Finish(int curlCode);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* self);

    void* easy_ = nullptr;     // CURL*
    void* headerList_ = nullptr;  // curl_slist*
    std::string request_;
    std::string body_;
    std::string error_;
    std::vector<std::pair<std::string, std::string>> headers_;
    long status_ = 0;
    bool done_ = false;
    bool tooLarge_ = false;
};

}  // namespace fh
