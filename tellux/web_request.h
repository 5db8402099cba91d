// The web request tellux makes of one published record: the record's own
// web address with the query keys "mydate" (the reset flag), "Myserialno"
// (the serial) and "mydata" (the record after its address, '*' ended).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// For a record "P;Q;R;S;...": P?mydate=Q&Myserialno=S&mydata=Q;R;S;...*,
// each query value percent-encoded. Nothing when the record has fewer
// than four ';'.
std::optional<std::string> webRequestUrl(std::string_view record);

// How tellux names itself (name/version) to the web server: some
// firewalls refuse a request that names no client.
inline constexpr char kTelluxUserAgent[] = "tellux/1.0";

// How long tellux waits for the web server's reply to a request.
inline constexpr std::chrono::seconds kWebTimeout{60};
