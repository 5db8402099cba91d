// The built-in text tables: captions (`pMsg`, 360 entries a language) and
// messages (`msgs`, 371 entries a language), six language rows each. Texts
// are Windows-1252 bytes. `msgs[i]` and `pMsg[i]` give entry i of the row
// of the current language, `whichLanguage`.
#pragma once

#include <cstdint>

inline constexpr int kLanguageCount = 6;
inline constexpr int kCaptionCount = 360;
inline constexpr int kMessageCount = 371;

// The current language row, 0 English, 1 English in the TQC wording,
// 2 German, 3 French, 4 Spanish, 5 Italian.
extern std::uint8_t whichLanguage;

// The first language.
void resetLanguage();

// Entry `index` of row `language`; an index outside the table gives "".
const char* captionText(int language, int index);
const char* messageText(int language, int index);

struct CaptionTable {
    const char* operator[](int index) const { return captionText(whichLanguage, index); }
};
struct MessageTable {
    const char* operator[](int index) const { return messageText(whichLanguage, index); }
};
inline constexpr CaptionTable pMsg{};
inline constexpr MessageTable msgs{};
