/*
 * Derives a file's kind from its name and runs the dialogue that settles which file a save writes.
 * The typed name first gets the kind's extension, and only the resulting path is tested for
 * existence, so the question concerns the file that would really be replaced.
 */
#include "morvetin/records/file_names.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/popups.h"

std::string nameExtension(std::string_view path)
{
    const std::size_t nameStart = path.find_last_of("\\/") + 1;  // 0 when no folder is named
    const std::string_view name = path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return "";
    }
    std::string extension(name.substr(dot));
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string fileOfKind(std::string_view typed, std::string_view extension)
{
    if (nameExtension(typed) == extension) {
        return std::string(typed);
    }
    return std::string(typed) + std::string(extension);
}

std::optional<std::string> chooseFileToSave(const SaveChoice& choice)
{
    for (;;) {
        const popups::Overwrite asks = choice.popupAsks ? popups::Overwrite::dialogAsks : popups::Overwrite::callerAsks;
        const std::optional<std::string> typed =
            popups::selectFile(choice.start, choice.pattern, choice.title, true, asks);
        if (!typed) {
            return std::nullopt;
        }
        std::string path = fileOfKind(*typed, choice.extension);
        // When "run2" became "run2.log", the popup has asked about "run2" at most, so the longer
        // name still needs its own question.
        const bool askedAlready = choice.popupAsks && path == *typed;
        if (askedAlready || !files::exists(path) ||
            popups::confirm(choice.existsTitle, choice.existsText, popups::Preset::No) == 1) {
            return path;
        }
    }
}
