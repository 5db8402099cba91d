/*
 * Unpacks a whole zip archive into a list of members in memory, and deflates such a list into a
 * new archive, both through minizip. Reading walks the members in archive order and carries a
 * running total from one to the next, so that each is held to its own limit and to what the
 * earlier ones left over. It is all or nothing: a damaged member gives no archive, and a passed
 * limit gives one without members that names the member at fault.
 */
#include "platform/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <limits>

namespace ziparchive {
namespace {

// Owns the minizip handle, so every return from read closes it. Copying is barred because two
// owners would close one handle twice.
class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : zip_(unzOpen64(file.c_str())) {}
    ~Reader()
    {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    unzFile handle() const { return zip_; }

private:
    unzFile zip_;
};

// What unpacking one member came to.
struct Unpacked {
    Member member;
    bool whole = false;  // false when it is damaged or encrypted, or passed a limit
    Archive::Passed passed = Archive::Passed::none;
};

// The member limit is tested first and wins when both are passed. `before` can exceed the total
// limit, as it also counts names and structs; the min keeps the subtraction from wrapping. With a
// total of 100, 90 before leaves room for 10, and 120 before leaves 0, which only an empty member
// fits.
Archive::Passed limitPassed(std::uint64_t size, std::uint64_t before, const Limits& limits)
{
    if (size > limits.member) {
        return Archive::Passed::member;
    }
    return size > limits.total - std::min(before, limits.total) ? Archive::Passed::total : Archive::Passed::none;
}

// The member the reader stands on. Its stated size is checked against the
// limits before a byte is unpacked, and what it unpacks to as it comes,
// since a damaged archive may state less; its checksum is checked as the
// last byte is read.
Unpacked currentMember(unzFile zip, std::uint64_t before, const Limits& limits)
{
    Unpacked unpacked{};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return unpacked;
    }
    Member& member = unpacked.member;
    // The first call gave only the name's length; the name is sized to it here and filled by the
    // second call.
    member = {std::string(info.size_filename, '\0'), {}, info.dosDate};
    if (unzGetCurrentFileInfo64(zip, nullptr, member.name.data(), static_cast<uLong>(member.name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return unpacked;
    }
    unpacked.passed = limitPassed(info.uncompressed_size, before, limits);
    if (unpacked.passed != Archive::Passed::none || unzOpenCurrentFile(zip) != UNZ_OK) {
        return unpacked;
    }
    // Reserved only after the stated size has met the limits, so a huge stated size cannot force a
    // huge allocation.
    member.bytes.reserve(static_cast<std::size_t>(info.uncompressed_size));
    char chunk[65536];
    int got = 0;
    while (unpacked.passed == Archive::Passed::none && (got = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) {
        member.bytes.append(chunk, static_cast<std::size_t>(got));
        unpacked.passed = limitPassed(member.bytes.size(), before, limits);
    }
    // The close comes first so that it runs whatever the other tests say. A negative `got` is a
    // read error.
    unpacked.whole = unzCloseCurrentFile(zip) == UNZ_OK && got == 0 && unpacked.passed == Archive::Passed::none;
    return unpacked;
}

bool writeMember(zipFile zip, const Member& member)
{
    zip_fileinfo info{};
    info.dosDate = member.dosDate;
    // 4294967295 itself counts as large, since zip keeps that value in its 32-bit size fields to
    // mark a zip64 entry.
    const bool large = member.bytes.size() >= std::numeric_limits<std::uint32_t>::max();
    if (zipOpenNewFileInZip64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, large ? 1 : 0) != ZIP_OK) {
        return false;
    }
    bool written = true;
    constexpr std::size_t kChunk = 1 << 20;
    // An empty member skips the loop but still gets its entry.
    for (std::size_t from = 0; written && from < member.bytes.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, member.bytes.size() - from);
        written = zipWriteInFileInZip(zip, member.bytes.data() + from, static_cast<unsigned>(count)) == ZIP_OK;
    }
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

std::optional<Archive> read(const std::filesystem::path& file, Limits limits)
{
    const Reader reader(file);
    if (reader.handle() == nullptr) {
        return std::nullopt;
    }
    Archive archive;
    std::uint64_t total = 0;
    int step = unzGoToFirstFile(reader.handle());
    for (; step == UNZ_OK; step = unzGoToNextFile(reader.handle())) {
        Unpacked unpacked = currentMember(reader.handle(), total, limits);
        if (unpacked.passed != Archive::Passed::none) {
            return Archive{{}, unpacked.passed, std::move(unpacked.member.name)};
        }
        if (!unpacked.whole) {
            return std::nullopt;
        }
        // Counted as what it holds in memory, so that an archive of very
        // many empty members is bounded too.
        total += sizeof(Member) + unpacked.member.name.size() + unpacked.member.bytes.size();
        archive.members.push_back(std::move(unpacked.member));
    }
    // The loop also ends on an error, so only the end-of-list code shows that every member was
    // seen.
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        return std::nullopt;
    }
    return archive;
}

bool write(const std::filesystem::path& file, const std::vector<Member>& members)
{
    const zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool written = true;
    for (auto member = members.begin(); written && member != members.end(); ++member) {
        written = writeMember(zip, *member);
    }
    // Closing writes the central directory and frees the handle, so it runs even after a failed
    // member.
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

}  // namespace ziparchive
