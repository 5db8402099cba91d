/*
 * Wraps Qt's key derivation and system random generator behind standard types, so callers handle
 * no Qt classes.
 */
#include "platform/digest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace digest {

std::vector<std::uint8_t> pbkdf2Sha256(std::string_view secret, std::span<const std::uint8_t> salt, int iterations,
                                       int length) {
    // Both lengths are passed explicitly, so a zero byte inside the secret or salt counts as data
    // instead of ending it.
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray(secret.data(), static_cast<qsizetype>(secret.size())),
        QByteArray(reinterpret_cast<const char*>(salt.data()), static_cast<qsizetype>(salt.size())), iterations,
        static_cast<quint64>(length));
    return {key.begin(), key.end()};
}

std::vector<std::uint8_t> randomBytes(int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (std::uint8_t& byte : bytes) {
        // The bound is exclusive: draws run from 0 to 255, so the cast loses nothing.
        byte = static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256));
    }
    return bytes;
}

}  // namespace digest
