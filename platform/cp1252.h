// The program keeps its texts as Windows-1252 bytes; only what a person
// sees or types is Unicode. These two functions cross that line.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace cp1252 {

QString toUnicode(std::string_view bytes);
// Characters Windows-1252 cannot hold become '?'.
std::string fromUnicode(QStringView text);

// The same crossings for UTF-8, the text of this system's files and names.
std::string toUtf8(std::string_view bytes);
// A name on disk as the program's text: converted when it is UTF-8 that
// this code page holds whole, otherwise its bytes as they are (a name
// another program wrote in another encoding), so no name is lost.
std::string fromFileName(std::string_view name);

}  // namespace cp1252
