// Web requests: one HTTP GET of a URL, waited for while the event loop
// serves other events, and given up after a time-out. The reply's body is
// not read: the request ends once the reply's header is in, whatever the
// server goes on sending; a header longer than 16 KB ends it at once as no
// reply. Redirects are followed, never from https to http.
#pragma once

#include <chrono>
#include <string>

namespace http {

struct Result {
    int status = 0;     // the HTTP status of the reply; 0 when none came
    std::string error;  // why no reply came, empty when one did
    bool replied() const { return error.empty(); }
};

// `url` is an encoded URL (characters outside the URL syntax already
// percent-encoded), http or https. Error texts never repeat the URL, which
// may carry a password in its query; a server certificate that is refused
// is named with what is wrong with it (not trusted, self-signed, expired,
// not valid yet, issued for another host name). The request names its
// sender by `userAgent` ("name/version"), as servers and their firewalls
// expect.
Result get(const std::string& url, std::chrono::milliseconds timeout, const std::string& userAgent);

}  // namespace http
