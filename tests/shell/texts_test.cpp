/*
 * Checks the caption and message tables, which hold one row of texts for each language. Most tests
 * walk both tables through entry() and name the table, index and row in a failure. The English row
 * is the reference: the TQC row may differ from it only at listed indexes, and the translations
 * must keep its surrounding blanks and, for report fragments, its width. Other tests pin chosen
 * wordings, the byte encoding and the lookups outside the tables. The last one reads through pMsg
 * and msgs, which follow whichLanguage.
 */
#include "morvetin/model/texts.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

enum class Table { Captions, Messages };

// Builds a view over the table's own text. A view must not be made from a null pointer, so the
// test that looks for null calls the table functions directly.
std::string_view entry(Table table, int language, int index) {
    return table == Table::Captions ? captionText(language, index) : messageText(language, index);
}

int entryCount(Table table) { return table == Table::Captions ? kCaptionCount : kMessageCount; }

const char* tableName(Table table) { return table == Table::Captions ? "caption" : "message"; }

constexpr std::array<Table, 2> kTables = {Table::Captions, Table::Messages};
constexpr int kTqc = 1;
constexpr int kGerman = 2;
constexpr int kItalian = 5;

// The run of blanks, line feeds and tabs before the first other character. A text of nothing but
// blanks is returned whole, where the search finds no such character.
std::string_view leadingBlanks(std::string_view text) {
    return text.substr(0, text.find_first_not_of(" \n\t") == std::string_view::npos
                              ? text.size()
                              : text.find_first_not_of(" \n\t"));
}

// The counterpart at the end: "Reset Zero\t" gives the tab, and a text of only blanks is again
// returned whole.
std::string_view trailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(" \n\t");
    return last == std::string_view::npos ? text : text.substr(last + 1);
}

// One index with its expected text in each row, in row order from English to Italian.
struct TellingEntry {
    Table table;
    int index;
    std::array<std::string_view, kLanguageCount> texts;
};

TEST(Texts, TellingEntriesOfEveryRow) {
    // A hex escape takes in all hex digits that follow it, so a literal is split where the next
    // letter is one of a to f. "\xE9" "e" is two characters; written together, the e would become
    // part of the escape.
    const TellingEntry cases[] = {
        {Table::Captions, 0, {"Mode", "Mode", "Modus", "Mode", "Modo", "Modo"}},
        {Table::Captions, 29, {"Language", "Language", "Sprache", "Langage:", "Idioma", "Idioma/Linguaggio"}},
        {Table::Captions, 94, {"Cancel", "Cancel", "Abbrechen", "Annuler", "Cancelar", "Cancella"}},
        {Table::Captions, 295, {"English", "English", "English", "Anglais", "Ingl\xE9s", "English"}},
        {Table::Messages,
         22,
         {"Unit not ONLINE", "Unit not ONLINE", "Pro nicht ONLINE", "Unite non activ\xE9" "e", "Unidad no activa",
          "Unit\xE1 non attiva"}},
        {Table::Messages, 60, {"seconds", "seconds", "Sekunden", "Secondes", "segundos", "Secondi"}},
        {Table::Messages, 63, {"days", "days", "Tage", "Jours", "d\xED" "as", "Giorni"}},
        {Table::Messages, 248, {"MONITOR", "MONITOR", "ANZEIGEN", "visualiser", "Monitor", "MONITOR"}},
        {Table::Messages, 249, {"CONTROL", "CONTROL", "EINSTELLEN", "Contr\xF4ler", "Control", "CONTROLLO"}},
    };
    for (const TellingEntry& c : cases) {
        for (int language = 0; language < kLanguageCount; ++language) {
            EXPECT_EQ(entry(c.table, language, c.index), c.texts[language])
                << tableName(c.table) << " " << c.index << ", row " << language;
        }
    }
}

// The wording a reader of each language expects where the rows are the
// program's own translation.
TEST(Texts, TranslatedWordingReadsAsTheLanguageSaysIt) {
    constexpr int kFrench = 3;
    constexpr int kSpanish = 4;
    struct Wording {
        Table table;
        int language;
        int index;
        std::string_view text;
    };
    const Wording cases[] = {
        {Table::Captions, kFrench, 11, "Enregistrement"},
        {Table::Captions, kFrench, 58, "Enregistrer"},
        {Table::Captions, kFrench, 30, "T\xE9l\xE9" "charger langue"},
        {Table::Captions, kFrench, 60, "T\xE9l\xE9" "charger une langue"},
        {Table::Captions, kFrench, 61, "Langue"},
        {Table::Captions, kFrench, 175, "Langue"},
        {Table::Messages, kFrench, 240, "T\xE9l\xE9" "charger langue"},
        {Table::Messages, kFrench, 243, "Langue \xE0 t\xE9l\xE9" "charger"},
        {Table::Messages, kFrench, 247, "Langue \xE0 modifier"},
        {Table::Messages, kFrench, 54, "Demande de test d'\xE9tanch\xE9it\xE9"},
        {Table::Messages, kSpanish, 54, "Solicitud de prueba de fugas"},
        {Table::Messages, kItalian, 54, "Richiesta prova di tenuta"},
        {Table::Messages, kSpanish, 31, "Cancelando la operaci\xF3n"},
    };
    for (const Wording& c : cases) {
        EXPECT_EQ(entry(c.table, c.language, c.index), c.text) << tableName(c.table) << " " << c.index;
    }
    // These captions must all read the same in the Italian row, so one odd wording among them
    // shows up here.
    for (const int cancel : {72, 117, 171, 193, 226, 267}) {
        EXPECT_EQ(entry(Table::Captions, kItalian, cancel), "Annulla") << "caption " << cancel;
    }
    // "langage" is a way of speaking; only the given caption 29 keeps it.
    for (const Table table : kTables) {
        for (int index = 0; index < entryCount(table); ++index) {
            // The search leaves out the first letter so that it finds the word with a capital or a
            // small l.
            const std::string_view text = entry(table, kFrench, index);
            const bool given = table == Table::Captions && index == 29;
            EXPECT_TRUE(given || text.find("angage") == std::string_view::npos) << tableName(table) << " " << index;
        }
    }
}

// These comparisons cover the whole C string, so a lost trailing blank, tab or line feed fails as
// surely as a wrong letter.
TEST(Texts, EnglishRowKeepsLineFeedsTabsAndBlanks) {
    EXPECT_STREQ(messageText(0, 271), "                        Certificate Of Calibration\n\n\n");
    EXPECT_STREQ(messageText(0, 281), "       Instrument      Applied     Instrument       Error  \n");
    EXPECT_STREQ(messageText(0, 302), "Transmitter\t  ");
    EXPECT_STREQ(messageText(0, 313), "Reset Zero\t");
    EXPECT_STREQ(messageText(0, 367), "Required number of records not done\nSave those done ?");
    EXPECT_STREQ(captionText(0, 356), " Internet Active");
}

TEST(Texts, TqcRowDiffersFromEnglishOnlyInItsOwnWording) {
    // The wordings the TQC row has for itself, keyed by index, with spacing and case as stored.
    // Caption 356, for instance, differs from the English one by the missing leading blank and the
    // small a. An index that is not listed must equal the English text.
    const std::map<int, std::string_view> captions = {
        {21, "TQC Setup"},
        {22, "TQC Configuration"},
        {23, "TQC Certificate Number"},
        {31, "TQC Monitor & Control-Software V2.03"},
        {68, "Start DownLoad"},
        {77, "TQC S/No:"},
        {85, "TQC"},
        {106, "TQC No:"},
        {116, "TQC Certificate Number"},
        {123, "Transducer / transmitter"},
        {124, "Calibrator"},
        {139, "TQC S/No:"},
        {154, "Logging Set-up"},
        {173, "TQC Unit Configuration"},
        {174, "TQC S/N.:"},
        {178, "RS232Status:"},
        {210, "Error (%FS)"},
        {215, "Temp (C):"},
        {248, "Accuracy (%FS):"},
        {262, "MS-Excel / MS-Word Conversion Path"},
        {271, "TQC S/No.:"},
        {311, "RX4 Software Version 2.00g"},
        {347, "TQC / IS Morvetin Monitor & Control-Software"},
        {356, "Internet active"},
    };
    // The same for the messages. A new wording of its own in the TQC row needs an entry in the
    // matching map, or the comparison with English fails.
    const std::map<int, std::string_view> messages = {
        {3, "TQC Certificate No."},
        {10, "PC/TQC Pro Communication validated."},
        {21, "TQC Configuratiopn"},
        {23, "Morvetin Monitor/Control Software Ver."},
        {28, "Must be .imp,.log  or .mon"},
        {41, "TQC not set up for Export"},
        {46, "Overwrite Y/N"},
        {71, "Error in importing detected, please try again"},
        {79, "Please turn TQC Pro log STATUS OFF"},
        {85, "TQC not ready for logging"},
        {91, "TQC not set for leak start "},
        {105, "Time started :"},
        {106, "Time Finished"},
        {156, "TQC not set up for leak start"},
        {192, "Cal vac .points up"},
        {193, "Cal vac points down"},
        {283, "\n   Calibrated By :  "},
        {293, "Filename \t    : "},
        {308, "File was not created on Pro"},
    };
    for (Table table : kTables) {
        const auto& wording = table == Table::Captions ? captions : messages;
        for (int index = 0; index < entryCount(table); ++index) {
            const auto own = wording.find(index);
            if (own == wording.end()) {
                EXPECT_EQ(entry(table, kTqc, index), entry(table, 0, index)) << tableName(table) << " " << index;
            } else {
                EXPECT_EQ(entry(table, kTqc, index), own->second) << tableName(table) << " " << index;
                // A listed wording must really differ, so an entry that has come to equal the
                // English text has to leave the map.
                EXPECT_NE(entry(table, 0, index), own->second) << tableName(table) << " " << index;
            }
        }
    }
}

TEST(Texts, EveryEntryHoldsATextAndReservedOnesAreEmpty) {
    // Reserved indexes are checked both ways: these must be empty in each row, and an index
    // outside the sets must hold a text in each row.
    const std::set<int> reservedCaptions = {24};
    const std::set<int> reservedMessages = {0, 1, 24, 25, 26, 268, 269};
    for (Table table : kTables) {
        const auto& reserved = table == Table::Captions ? reservedCaptions : reservedMessages;
        for (int language = 0; language < kLanguageCount; ++language) {
            for (int index = 0; index < entryCount(table); ++index) {
                const char* text = table == Table::Captions ? captionText(language, index)
                                                            : messageText(language, index);
                // Stops the test at a null entry, because the next line builds a view from the
                // pointer.
                ASSERT_NE(text, nullptr) << tableName(table) << " " << index << ", row " << language;
                EXPECT_EQ(std::string_view(text).empty(), reserved.contains(index))
                    << tableName(table) << " " << index << ", row " << language;
            }
        }
    }
}

// Blanks, line feeds and tabs at either end place a text in printed
// certificates and reports, so the translations keep them. Message 301 pads
// a column: its width is kept in place of its trailing blanks.
TEST(Texts, TranslationsKeepTheBlanksAroundEachText) {
    for (Table table : kTables) {
        // Starts at German because the TQC row has spacing of its own in places, which the test of
        // that row compares exactly.
        for (int language = kGerman; language < kLanguageCount; ++language) {
            for (int index = 0; index < entryCount(table); ++index) {
                const std::string_view english = entry(table, 0, index);
                const std::string_view text = entry(table, language, index);
                const std::string where =
                    std::string(tableName(table)) + " " + std::to_string(index) + ", row " + std::to_string(language);
                // For texts of only blanks both helpers return the whole text, so such an entry
                // must be the same in each translation.
                EXPECT_EQ(leadingBlanks(text), leadingBlanks(english)) << where;
                if (table == Table::Messages && index == 301) {
                    // Only the trailing blanks are exempt for this message: a longer word may use
                    // up some of them as long as the total stays the same. Its leading blanks were
                    // compared above.
                    EXPECT_EQ(text.size(), english.size()) << where;
                } else {
                    EXPECT_EQ(trailingBlanks(text), trailingBlanks(english)) << where;
                }
            }
        }
    }
}

// Labels and column headers of certificates and reports line up in fixed
// widths; the translations fill the same widths.
TEST(Texts, FixedWidthReportFragmentsKeepTheirWidth) {
    // Message indexes whose length must match the English one. Message 301 is among them as well,
    // so its width is checked in two tests.
    const int fixedWidth[] = {105, 106, 127, 128, 129, 130, 131, 132, 141, 142, 143, 144, 273, 274, 275,
                              276, 277, 279, 281, 282, 283, 287, 288, 289, 290, 291, 292, 293, 294, 295,
                              296, 297, 298, 299, 300, 301, 352, 353, 356, 357};
    for (int index : fixedWidth) {
        for (int language = kGerman; language < kLanguageCount; ++language) {
            // Sizes are in bytes. They equal character counts because the texts use one byte per
            // letter, which the Windows-1252 test below guards.
            EXPECT_EQ(entry(Table::Messages, language, index).size(), entry(Table::Messages, 0, index).size())
                << "message " << index << ", row " << language;
        }
    }
}

TEST(Texts, CaptionsNameTheLanguagesInRowOrder) {
    // The outer index is the row that is read and the inner one the language being named. Row 3
    // with name 2, for example, is caption 297 in French, "Allemand". The German and Italian rows
    // hold the same names.
    const std::array<std::array<std::string_view, kLanguageCount>, kLanguageCount> names = {{
        {"English", "TQC", "German", "French", "Spanish", "Italian"},
        {"English", "TQC", "German", "French", "Spanish", "Italian"},
        {"English", "TQC", "Deutsch", "Fran\xE7" "ais", "Espa\xF1ol", "Italiano"},
        {"Anglais", "TQC", "Allemand", "Fran\xE7" "ais", "Espagnol", "Italien"},
        {"Ingl\xE9s", "TQC", "Alem\xE1n", "Franc\xE9s", "Espa\xF1ol", "Italiano"},
        {"English", "TQC", "Deutsch", "Fran\xE7" "ais", "Espa\xF1ol", "Italiano"},
    }};
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int named = 0; named < kLanguageCount; ++named) {
            // The six names sit at captions 295 to 300 in the order of the rows, so adding a row
            // number to 295 gives that language's name.
            EXPECT_EQ(entry(Table::Captions, language, 295 + named), names[language][named])
                << "row " << language << ", name of row " << named;
        }
    }
}

TEST(Texts, ItalianMessagesFrom324AreTheGermanOnesApartFromItsOwn) {
    // The exceptions from index 324 on. An index in this set must differ from the German text and
    // the others must equal it, so changing a German message in this range also means changing the
    // Italian one or listing it here.
    const std::set<int> ownItalian = {332, 333, 334, 356, 357};
    for (int index = 324; index < kMessageCount; ++index) {
        if (ownItalian.contains(index)) {
            EXPECT_NE(entry(Table::Messages, kItalian, index), entry(Table::Messages, kGerman, index)) << index;
        } else {
            EXPECT_EQ(entry(Table::Messages, kItalian, index), entry(Table::Messages, kGerman, index)) << index;
        }
    }
    // These two are pinned to the letter: message 333 ends in a blank and 334 does not.
    EXPECT_STREQ(messageText(kItalian, 333), "Lower Alarm limit less than lower range ");
    EXPECT_STREQ(messageText(kItalian, 334), "Higher Alarm limit less than lower range");
}

// Every byte above ASCII is one Windows-1252 letter or sign; none forms a
// UTF-8 sequence, which would show as two wrong characters.
TEST(Texts, NonAsciiBytesAreSingleWindows1252Letters) {
    const std::string_view signs = "\xA1\xB0\xBA\xBF";  // inverted exclamation, degree, ordinal, inverted question
    const auto isLetterOrSign = [&](unsigned char byte) {
        // From 0xC0 up the code page holds letters except for 0xD7 and 0xF7, the multiplication
        // and division signs. Below that only the four listed signs pass.
        return (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7) || signs.find(static_cast<char>(byte)) != signs.npos;
    };
    for (Table table : kTables) {
        for (int language = 0; language < kLanguageCount; ++language) {
            for (int index = 0; index < entryCount(table); ++index) {
                const std::string_view text = entry(table, language, index);
                for (std::size_t i = 0; i < text.size(); ++i) {
                    // Plain char may be signed, and 0xE9 would then be negative and pass for a
                    // byte below 0x80.
                    const auto byte = static_cast<unsigned char>(text[i]);
                    if (byte < 0x80) {
                        // Of the control characters below 0x20 only line feed and tab may appear,
                        // the two that lay out the reports.
                        EXPECT_TRUE(byte >= 0x20 || byte == '\n' || byte == '\t')
                            << tableName(table) << " " << index << ", row " << language;
                        continue;
                    }
                    EXPECT_TRUE(isLetterOrSign(byte)) << tableName(table) << " " << index << ", row " << language;
                    // The pair test catches what the single-byte test lets through. The UTF-8 form
                    // of an accented a is 0xC3 0xA1, and each of these bytes alone is an allowed
                    // letter or sign, but a lead byte followed by one from 0x80 to 0xBF is
                    // refused.
                    const bool utf8Lead = byte >= 0xC2 && byte <= 0xF4;
                    const bool continued =
                        i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
                    EXPECT_FALSE(utf8Lead && continued) << tableName(table) << " " << index << ", row " << language;
                }
            }
        }
    }
}

TEST(Texts, IndexesOutsideTheTablesGiveAnEmptyText) {
    // Both ends are tried for row and index, and the answer is an empty string that callers can
    // read, not null.
    EXPECT_STREQ(captionText(-1, 0), "");
    EXPECT_STREQ(captionText(kLanguageCount, 0), "");
    EXPECT_STREQ(captionText(0, -1), "");
    EXPECT_STREQ(captionText(0, kCaptionCount), "");
    EXPECT_STREQ(messageText(kLanguageCount, 2), "");
    EXPECT_STREQ(messageText(0, kMessageCount), "");
    // The last valid index still gives its text, which shows that the limit lies exactly at the
    // count.
    EXPECT_STREQ(messageText(0, kMessageCount - 1), "Communication failure Please press 'START' to restart or 'Exit'");
}

TEST(Texts, TablesFollowTheCurrentLanguage) {
    // The expectations below start from the English row, so a language left over from elsewhere
    // stops the test here.
    ASSERT_EQ(whichLanguage, 0);
    EXPECT_STREQ(pMsg[94], "Cancel");
    // Only the variable changes; the same index then gives the German text, so the lookup goes by
    // the language at the time of the access.
    whichLanguage = kGerman;
    EXPECT_STREQ(pMsg[94], "Abbrechen");
    EXPECT_STREQ(msgs[60], "Sekunden");
    // The language is a global and these tests have no fixture to reset it, so it is put back for
    // whatever runs next.
    whichLanguage = 0;
}

}  // namespace
