// One-way check values of secrets: a key derivation over a salt, and the
// system's secure random source for the salts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace digest {

// PBKDF2 with HMAC-SHA-256 of `secret` over `salt`: `length` bytes.
std::vector<std::uint8_t> pbkdf2Sha256(std::string_view secret, std::span<const std::uint8_t> salt, int iterations,
                                       int length);

// `count` bytes from the system's secure random source.
std::vector<std::uint8_t> randomBytes(int count);

}  // namespace digest
