/*
 * Adapts Qt's random, hash and encoding functions to callers that keep bytes in std::string. Such
 * strings may hold raw binary with zero bytes, so lengths are passed along explicitly. sha256Raw
 * and hmacSha256 return 32 raw bytes, sha256Hex 64 characters.
 */
#include "core/secrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

#include <vector>

namespace wavelorn::devservice {

namespace {

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

std::string randomToken(int bytes)
{
    // Rounds up to whole 32-bit words: 10 bytes need (10 + 3) / 4 = 3 words, and the first 10 of
    // their 12 bytes are used, giving 14 characters of base64url.
    std::vector<quint32> words(std::size_t((bytes + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::string raw(reinterpret_cast<const char *>(words.data()), std::size_t(bytes));
    return base64Url(raw);
}

std::string base64Url(const std::string &bytes)
{
    return bytesOf(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string sha256Raw(const std::string &text)
{
    return QCryptographicHash::hash(bytesOf(text), QCryptographicHash::Sha256).toStdString();
}

std::string sha256Hex(const std::string &text)
{
    return QCryptographicHash::hash(bytesOf(text), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string hmacSha256(const std::string &key, const std::string &message)
{
    return QMessageAuthenticationCode::hash(bytesOf(message), bytesOf(key), QCryptographicHash::Sha256).toStdString();
}

bool constantTimeEquals(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are collected without leaving the loop, so its length does not depend on where
    // the first one is.
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string randomUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace wavelorn::devservice
