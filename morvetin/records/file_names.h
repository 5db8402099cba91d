// The names of the files the program writes and reads back: a file's kind
// is told by the extension of its name, so a name typed for a save means
// the file of the kind being saved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The extension of the file's own name (not of a folder on its path): from
// its last '.', in lower case; "" when the name has none.
std::string nameExtension(std::string_view path);

// The file a name typed for a save of one kind means: `typed` itself when
// its name ends in `extension` (".log"), in any letter case; else `typed`
// with `extension` added ("run2" and "run2.txt" mean "run2.log" and
// "run2.txt.log"), so that every file saved is one the program lists and
// opens as the kind it is.
std::string fileOfKind(std::string_view typed, std::string_view extension);

// A save's choice of its file: the file popup (its folder or proposed
// name, type list and title), the kind's extension, and the question asked
// before an existing file is replaced.
struct SaveChoice {
    std::string start;
    std::string pattern;
    std::string title;
    std::string_view extension;
    std::string existsTitle;
    std::string existsText;
    // The popup itself asks before a typed name that exists is replaced (an
    // import's, whose file popup always asked); the question above is then
    // asked only of a file the kind's extension named.
    bool popupAsks = false;
};
// The file the name typed means (`fileOfKind`), asked about once when it
// exists (a No asks for another name); none when the popup is cancelled.
std::optional<std::string> chooseFileToSave(const SaveChoice& choice);
