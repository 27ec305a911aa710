/*
 * Runs HTTP requests without blocking, over one shared curl multi handle. Begin sets up an easy
 * handle, adds it to the multi handle and lists the object as running. Pump then moves the data,
 * which reaches the object through OnBody and OnHeader, and calls Finish for completed transfers.
 * Either Finish or the destructor takes the easy handle out again, whichever comes first. The
 * shared state has no lock, so requests must be started, pumped and dropped on one thread.
 */
#include "platform/net/FormPost.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "host/engine.h"

namespace fh {

namespace {

// The pointers in the running list do not own their requests. That is what lets a dropped last
// handle destroy, and so abort, a request.
struct Transfers {
    CURLM* multi = nullptr;
    std::vector<FormPost*> running;
    // Alive while the current engine keeps the pump hook; a new engine gets a new hook.
    std::weak_ptr<int> hookAlive;
};

Transfers& State() {
    static Transfers t;
    static std::once_flag once;
    // curl's global setup has to come before its other calls; Begin reaches State() before it
    // creates an easy handle.
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        t.multi = curl_multi_init();
    });
    return t;
}

// Without a running engine no hook is added, and the caller has to call Pump itself. Begin calls
// this for each request it adds, so a later engine gets its hook with the next request.
void EnsurePumpHook() {
    if (!host::Engine::Running()) return;
    Transfers& t = State();
    if (!t.hookAlive.expired()) return;
    // The hook's copy of the token is the only one left after this function returns, so the weak
    // pointer expires when the engine lets go of the hook.
    auto token = std::make_shared<int>(0);
    host::Engine::Get().AddFrameStartHook([token] { FormPost::Pump(); });
    t.hookAlive = token;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// RFC 9110 token characters.
bool IsHeaderName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(ch) != std::string_view::npos;
    });
}

bool IsHeaderValue(const std::string& value) {
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    // A NUL in a value would cut the header line short when it is passed on as a C string.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

}  // namespace

// Works byte by byte, so a two-byte UTF-8 character becomes two escapes, and a space becomes %20
// rather than a plus sign.
std::string FormPost::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // The high four bits come first: '|' is 0x7C, so the digits are 7 and C, giving "%7C".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormPost::EncodeForm(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += PercentEncode(name);
        out += '=';
        out += PercentEncode(value);
    }
    return out;
}

std::shared_ptr<FormPost> FormPost::Start(const std::string& url, const Fields& fields) {
    const std::string body = EncodeForm(fields);
    return Begin(url, &body, {});
}

std::shared_ptr<FormPost> FormPost::StartGet(const std::string& url, const Headers& headers) {
    return Begin(url, nullptr, headers);
}

// A null body makes the request a GET, and only then are the headers attached. Early failures
// return an object that is already done, never a null pointer, so callers can wait on Done() and
// read Error() in every case.
std::shared_ptr<FormPost> FormPost::Begin(const std::string& url, const std::string* body, const Headers& headers) {
    std::shared_ptr<FormPost> p(new FormPost());
    if (url.empty()) {
        p->error_ = "no server address is configured";
        p->done_ = true;
        return p;
    }
    for (const auto& [name, value] : headers) {
        if (!IsHeaderName(name) || !IsHeaderValue(value)) {
            // The name is encoded for the message so that a line break in it cannot split the log
            // line; the value is left out.
            p->error_ = "the request header \"" + PercentEncode(name) + "\" cannot be sent";
            p->done_ = true;
            return p;
        }
    }
    Transfers& t = State();
    CURL* easy = curl_easy_init();
    if (!easy || !t.multi) {
        if (easy) curl_easy_cleanup(easy);
        p->error_ = "the HTTP client could not be started";
        p->done_ = true;
        return p;
    }
    p->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // With any other scheme in the address, such as "file", the transfer fails.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TotalTimeoutMs);
    // The loopback never goes through a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Fernhallow");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FormPost::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, p.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FormPost::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, p.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, p.get());
    if (body) {
        // curl keeps only the pointer given as POSTFIELDS, so the body is copied into the object,
        // where it lives as long as the transfer. It must not change while the request runs.
        p->request_ = *body;
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        // No "Expect: 100-continue" round trip for longer bodies.
        headers = curl_slist_append(headers, "Expect:");
        // curl does not copy the list either; the destructor frees it after the easy handle is
        // gone.
        p->headerList_ = headers;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, p->request_.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p->request_.size()));
    } else {
        curl_slist* list = nullptr;
        for (const auto& [name, value] : headers) {
            // "Name;" is curl's way of sending a header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            // A failed append returns null and leaves the old list as it was, so list is replaced
            // only on success and stays reachable for freeing.
            if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
        }
        p->headerList_ = list;
        if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (CURLMcode mc = curl_multi_add_handle(t.multi, easy); mc != CURLM_OK) {
        p->error_ = curl_multi_strerror(mc);
        curl_easy_cleanup(easy);
        // Clearing easy_ keeps the destructor from removing and cleaning up a handle that is
        // already gone.
        p->easy_ = nullptr;
        p->done_ = true;
        return p;
    }
    t.running.push_back(p.get());
    EnsurePumpHook();
    return p;
}

// easy_ is set only while the transfer is in the multi handle, so this branch is the abort of a
// running request. The handle has to leave the multi handle before its cleanup.
FormPost::~FormPost() {
    if (easy_) {
        Transfers& t = State();
        curl_multi_remove_handle(t.multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        std::erase(t.running, this);
    }
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

std::size_t FormPost::OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* p = static_cast<FormPost*>(self);
    const std::size_t bytes = size * n;
    // A body of exactly 1048576 bytes is still accepted. Returning less than was offered makes
    // curl stop the transfer, and tooLarge_ lets Finish give the real cause.
    if (p->body_.size() + bytes > MaxBodyBytes) {
        p->tooLarge_ = true;
        return 0;  // ends the transfer with a write error
    }
    p->body_.append(data, bytes);
    return bytes;
}

std::size_t FormPost::OnHeader(char* data, std::size_t size, std::size_t n, void* self) {
    auto* p = static_cast<FormPost*>(self);
    const std::size_t bytes = size * n;
    std::string line(data, bytes);
    // A new status line (after a redirect or an interim reply) starts a new header set.
    if (line.rfind("HTTP/", 0) == 0) {
        p->headers_.clear();
        return bytes;
    }
    // The split is at the first colon, so a value such as "12:30:00" stays whole. Lines without a
    // colon, like the blank one that ends the headers, are ignored, and at most 200 headers are
    // kept.
    if (auto colon = line.find(':'); colon != std::string::npos && p->headers_.size() < 200)
        p->headers_.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    return bytes;
}

std::optional<std::string> FormPost::Header(const std::string& name) const {
    const std::string key = Lower(name);
    // Stored names are already lower case, so only the key is converted. For a repeated header the
    // first one wins.
    for (const auto& [k, v] : headers_)
        if (k == key) return v;
    return std::nullopt;
}

// Settles the result while the easy handle still exists, since the status is read from it. The
// size limit is checked before curl's own code, which would only say that writing failed. A status
// of 404 gives "HTTP 404", and the body stays readable.
void FormPost::Finish(int curlCode) {
    auto* easy = static_cast<CURL*>(easy_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    status_ = status;
    if (tooLarge_) error_ = "the reply is larger than " + std::to_string(MaxBodyBytes) + " bytes";
    else if (curlCode != CURLE_OK) error_ = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    else if (status >= 400) error_ = "HTTP " + std::to_string(status);
    Transfers& t = State();
    curl_multi_remove_handle(t.multi, easy);
    curl_easy_cleanup(easy);
    easy_ = nullptr;
    std::erase(t.running, this);
    done_ = true;
}

void FormPost::Pump() {
    Transfers& t = State();
    if (t.running.empty()) return;
    int still = 0;
    curl_multi_perform(t.multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(t.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        auto* p = reinterpret_cast<FormPost*>(priv);
        // The result is passed by value because removing the handle inside Finish makes msg
        // invalid.
        if (p && std::find(t.running.begin(), t.running.end(), p) != t.running.end()) p->Finish(msg->data.result);
    }
}

// Only waits; Pump has to be called afterwards to move the data and finish requests.
void FormPost::WaitForTraffic(int maxMs) {
    Transfers& t = State();
    if (t.running.empty()) return;
    curl_multi_poll(t.multi, nullptr, 0, maxMs, nullptr);
}

std::size_t FormPost::Running() { return State().running.size(); }

}  // namespace fh
