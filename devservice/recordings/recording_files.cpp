/*
 * Stores audio so that a half-written upload never sits under a recording's final name. Bytes go
 * to a ".part" file beside that place, and a rename moves it there once it is closed. The order is
 * createPartial(), write() until the data ends, then placeInto() with the path from pathOf().
 */
#include "recordings/recording_files.h"

#include "core/secrets.h"
#include "recordings/recording.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace wavelorn::devservice {

namespace {

constexpr const char *kPartialSuffix = ".part";

} // namespace

PartialFile::~PartialFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Also runs after a failed placeInto(), so a failed upload leaves no partial file.
    if (!m_placed)
        ::unlink(m_path.c_str());
}

bool PartialFile::write(const char *data, std::size_t size)
{
    // One call may take only part of the bytes, so the rest is offered again; an interrupted call
    // is simply repeated.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
        m_size += written;
    }
    return true;
}

bool PartialFile::placeInto(const std::string &target)
{
    const bool closed = ::close(m_fd) == 0;
    // Cleared even when close() failed, since the number may soon belong to another file that the
    // destructor would then close.
    m_fd = -1;
    // A failed close can be the first sign of lost bytes, so nothing is renamed after it.
    if (!closed || ::rename(m_path.c_str(), target.c_str()) != 0)
        return false;
    m_placed = true;
    return true;
}

RecordingFiles::RecordingFiles(std::string root) : m_root(std::move(root))
{
    namespace fs = std::filesystem;
    fs::create_directories(m_root);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == kPartialSuffix)
            fs::remove(it->path(), ec);
    }
}

std::string RecordingFiles::ownerDirectory(const std::string &owner) const
{
    return m_root + '/' + sha256Hex("recordings:" + owner).substr(0, 32);
}

std::string RecordingFiles::pathOf(const std::string &owner, const std::string &id) const
{
    // A malformed id gives nullopt, which equals no text, and an upper-case one differs from its
    // lower-case result; both throw.
    if (recordingId(id) != id)
        throw std::invalid_argument("not a recording id");
    return ownerDirectory(owner) + '/' + id;
}

std::unique_ptr<PartialFile> RecordingFiles::createPartial(const std::string &owner, const std::string &id) const
{
    const std::string target = pathOf(owner, id);
    std::error_code ec;
    // The error is not looked at: without the folder, open() below fails and throws.
    std::filesystem::create_directories(ownerDirectory(owner), ec);
    // Uploads of the same id may run at once: each writes a file of its own.
    const std::string path = target + '.' + randomToken(9) + kPartialSuffix;
    // O_EXCL makes an existing name an error instead of writing into another upload's file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    return std::make_unique<PartialFile>(path, fd);
}

void RecordingFiles::remove(const std::string &owner, const std::string &id) const
{
    ::unlink(pathOf(owner, id).c_str());
}

void RecordingFiles::removeOwner(const std::string &owner) const
{
    std::error_code ec;
    std::filesystem::remove_all(ownerDirectory(owner), ec);
}

} // namespace wavelorn::devservice
