/*
 * Makes and checks the expiring query that goes with a recording's audio address. Nothing is
 * stored: check() computes the signature again from the id and the expiry it was given, so a
 * changed id, expiry or key makes older queries invalid.
 */
#include "recordings/audio_url_signer.h"

#include "core/secrets.h"
#include "core/service_clock.h"
#include "core/text.h"

#include <QByteArray>

#include <charconv>

namespace wavelorn::devservice {

std::string AudioUrlSigner::signature(const std::string &id, std::int64_t expires) const
{
    // Kept apart from every other use of the key by its prefix.
    const std::string mac = hmacSha256(m_key, "recording-audio\n" + id + '\n' + std::to_string(expires));
    return QByteArray(mac.data(), qsizetype(mac.size())).toHex().toStdString();
}

std::string AudioUrlSigner::signedQuery(const std::string &id) const
{
    const std::int64_t expires = m_clock.nowSeconds() + kValidSeconds;
    return "expires=" + std::to_string(expires) + "&sig=" + signature(id, expires);
}

AudioUrlSigner::Check AudioUrlSigner::check(const std::string &id, const std::string &expires, const std::string &sig) const
{
    std::int64_t until = 0;
    const auto [end, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), until);
    // The expiry must be a number to its last character, and a SHA-256 in hex has 32 * 2 = 64
    // characters.
    if (expires.empty() || ec != std::errc() || end != expires.data() + expires.size() || sig.size() != 64)
        return Check::Invalid;
    if (!constantTimeEquals(asciiLower(sig), signature(id, until)))
        return Check::Invalid;
    // Reached only with a matching signature, so Expired means a query that was once valid. Signed
    // at 1000, it holds up to and including 4600.
    return m_clock.nowSeconds() > until ? Check::Expired : Check::Valid;
}

} // namespace wavelorn::devservice
