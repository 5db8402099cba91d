// The built-in text tables, one row per language.
//
// Row 1 (the TQC calibrator's wording) is row 0 with a short list of entries
// replaced. In the Italian row the messages from 324 on are the German
// row's texts, apart from five entries of its own.
//
// Messages 138, 250 to 267, 270, 303 and 305 to 307 name texts of the
// instrument's own display (or words written into log files) that the
// program compares with what it reads back, so every row keeps their English
// wording.
//
// Texts are Windows-1252 bytes; letters outside ASCII are written as \x
// escapes. A \x escape takes every hex digit that follows it, so a literal
// is closed and continued after one that is followed by a digit or a letter
// a to f ("\xE9" "e").
#include "morvetin/model/texts.h"

#include <array>
#include <cstddef>

// The number of the language in use, which is a row number of the tables below: 0 English, 1 the
// TQC wording, 2 German, 3 French, 4 Spanish, 5 Italian. The lookups at the end of the code take
// the language as an argument and do not read this variable, so a new value changes nothing until
// a caller passes it to captionText or messageText. Values from 6 up fit the type but have no row,
// and the lookups answer them with an empty text.
std::uint8_t whichLanguage = 0;

// Goes back to row 0, the English texts. It changes the number alone: the tables are constants, so
// nothing is rebuilt or freed and pointers already got from the lookups stay valid. A text that is
// already on show stays in the old language until its owner fetches it again.
void resetLanguage() { whichLanguage = 0; }

namespace {

using CaptionRow = std::array<const char*, kCaptionCount>;
using MessageRow = std::array<const char*, kMessageCount>;

// Entry `index` holds `text` in place of the base row's text.
struct Replacement {
    // Zero-based position in the row, counted like the group comments inside the rows: the comment
    // 20 stands above entry 20, so index 21 means the second text after it. The type is unsigned,
    // and a negative constant in a braced list is refused by the compiler as a narrowing
    // conversion.
    std::size_t index;
    // Points to a string literal, which lives for the whole run, so nobody owns or frees it. A
    // list item that gives an index but no text leaves this null; the null is then copied into the
    // row, where allEntriesGiven finds it during the build.
    const char* text;
};

// Makes a language row out of another one by changing single entries. The row comes in by value,
// so the changes land in a copy and the base stays as it is; that matters because the English rows
// serve both as row 0 and as the base of row 1. Both sizes are deduced, so one template serves
// captions and messages and a replacement list can grow without a count to maintain. Entries that
// the list does not name keep the base text, so a later correction of the base reaches the derived
// row too.
template <std::size_t N, std::size_t M>
constexpr std::array<const char*, N> withReplacements(std::array<const char*, N> row,
                                                      const Replacement (&changes)[M]) {
    // The list is applied from front to back and may stand in any order. When an index occurs
    // twice, the later item wins and the earlier one is lost without a diagnostic, so look for an
    // existing item before adding one.
    for (const Replacement& change : changes) {
        // With a caption row of 360 entries, 359 is the last index accepted; 360 makes at() throw,
        // which a constant expression cannot do, so the table that asked for it does not compile.
        // An index that is wrong but inside the row is not noticed: the text then replaces an
        // unrelated entry.
        row.at(change.index) = change.text;  // an index past the row stops the build
    }
    return row;
}

// `head` followed by the entries of `base` from the end of `head` on.
template <std::size_t H, std::size_t N>
constexpr std::array<const char*, N> followedBy(const std::array<const char*, H>& head,
                                                const std::array<const char*, N>& base) {
    // The head may be as long as the base, in which case nothing of the base is left, but not
    // longer, since the loop below would then write past the end of the row. For the Italian
    // messages the two sizes are 324 and 371.
    static_assert(H <= N);
    // Starting from a full copy of the base means that the tail needs no loop of its own: whatever
    // the head does not cover simply stays. With a head of 324 and a base of 371 that leaves
    // entries 324 to 370, 47 texts, from the base.
    std::array<const char*, N> row = base;
    for (std::size_t i = 0; i < H; ++i) {
        // The head's entry is taken over even when it is null. A gap in the head is thus not
        // covered up by the base text underneath; it reaches the finished row and stops the build
        // there, instead of showing a single text of the wrong language.
        row[i] = head[i];
    }
    return row;
}

// A row whose initialiser lacks entries holds null pointers in their place.
template <std::size_t N>
constexpr bool allEntriesGiven(const std::array<std::array<const char*, N>, kLanguageCount>& table) {
    // Each row is visited by reference, as a copy would move 360 or 371 pointers per language
    // during the build. A row that is absent altogether, because kLanguageCount was raised without
    // adding one, consists of nulls and is caught by the same test.
    for (const auto& row : table) {
        for (const char* text : row) {
            // Null and empty are different things here. An empty literal has an address and
            // passes, which the rows rely on: caption 24 and messages 0, 1, 24 to 26, 268 and 269
            // are empty texts that hold their places so that the numbers after them stay right. To
            // retire a text, replace it by an empty literal; do not delete it.
            if (text == nullptr) {
                // The answer says neither which row nor which entry is at fault. Initialisers fill
                // an array from the front, so a text dropped in the middle leaves its null at the
                // end of the row and moves the later texts down by one. To find the place, look
                // for the group between two index comments that does not hold ten texts.
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- captions

constexpr CaptionRow kEnglishCaptions = {{
    // 0
    "Mode", "Monitor", "Graphical", "Text", "Control", "File", "View", "Tabular", "Import", "Print",
    // 10
    "Convert", "Log", "Certificate", "New", "Edit", "Delete", "RS232", "Config", "Test", "Setup",
    // 20
    "Change Password", "RX3 Pro Setup", "RX3 Pro Configuration", "Instrument Certificate Number", "",
    "Certificate Layout", "User Names", "File Convert Path", "Calibration Procedure", "Language",
    // 30
    "Download Language", "Morvetin Monitor & Control-Software V2.03", "Pressure", "Maximum", "Minimum", "Unit Mode",
    "Communication Status", "QUIT", "New Calibration Procedure", "File Name:",
    // 40
    "Test Instrument Details", "Serial No.:", "Description :", "Type:", "Accuracy(%FS):", "Range:",
    "Calibration Point Details", "Number of Cal. Points:", "Set Text:", "Vacuum",
    // 50
    "Pressure", "Points Up:", "Points Down:", "Cal. Point:", "Value:", "Text:", "Print", "Export", "Save", "Exit",
    // 60
    "Download a Language", "Language", "No. of Messages:", "Sending:", "Message:", "Checksum:", "Size",
    "Comms. Status:", "Start Download", "Exit",
    // 70
    "Certificate Layout", "Header offset:", "Cancel", "Apply", "Log text display in real time",
    "Waiting to receive records", "File Name:", "RX3 Pro S/No:", "PM S/No:", "Start time:",
    // 80
    "Maximum", "Min:", "Alarm Flag:", "Record No.", "Record Data", "RX3 Pro", "EVENT", "START", "STOP", "Abort",
    // 90
    "Convert Morvetin File Format", "Morvetin File Name:", "Convert File Type", "OK", "Cancel", "Text Leak Display",
    "File Name:", "Started", "End Time:", "Leak",
    // 100
    "Start Pressure:", "No Recs.:", "Leak Rate:", "START", "EXIT", "Logging Graphical Form", "RX3 Pro S/No:",
    "PM S/No:", "Alarm Flags", "Started",
    // 110
    "No. Recs.", "EVENT", "START", "STOP", "EXIT", "Certificate Number", "RX3 Pro Certificate Number", "Cancel",
    "OK", "Certificate Unit Parameters",
    // 120
    "Instrument Type", "Indicator", "Transmitter", "Transducer / Transmitter Output",
    "Transducer / Transmitter Range", "Zero:", "Full Scale:", "Indicator Range", "Resolution", "Decimal places",
    // 130
    "No. of Points:", "Vacuum", "Pressure", "Up", "Down", "OK", "Exit", "View Logged File Records", "File Name:",
    "RX3 Pro S/No:",
    // 140
    "PM S/No:", "Start Time:", "End Time:", "Start Date:", "End Date:", "Maximum", "Minimum:", "Alarm Flag:",
    "Record Num.:", "Total records:",
    // 150
    "Record Data", "Next", "Prev.", "Close", "Logging Set up", "Log Type:", "Log / Leak", "Display Mode", "Log ",
    "Leak Test",
    // 160
    "Text", "Graphic", "Leak Duration", "Logging Interval", "Required Number of Records", "OK", "CANCEL",
    "PC Port Configuration", "Baud Rate", "COMS port",
    // 170
    "Stop Bits", "Cancel", "OK", "RX3 Pro Unit Configuration", "RX3 Pro S/N.:", "Language", "Resolution:",
    "Temperature Comp:", "RS232 Status:", "Log Status:",
    // 180
    "Unit:", "Serial No.:", "Unit Type:", "Range limit:", "Minimum", "Maximum", "OverLoad", "Accuracy", "OK",
    "Certificate User Names",
    // 190
    "User Number", "User Name List", "Active User", "Cancel", "OK", "Monitoring in Graphical Form", "Max.", "Min.",
    "Alarm flag", "PM S/No.",
    // 200
    "Started", "Rec. No.", "SAVE", "START", "STOP", "EXIT", "Certificate Data", "Instrument Reading",
    "Applied Pressure", "Instrument Error",
    // 210
    "Error(%FS)", "(* outside Accuracy Statement)", "Pressure Reading", "Unit 1", "Unit 2", "Temp(C):",
    "Take Reading", "Prev.", "Next", "Setup Panel",
    // 220
    "Main Cert.Panel", "Modify Password", "Enter Old Password", "Enter New Password", "Re-enter New Password", "OK",
    "Cancel", "Check Password", "Enter Password:", "Abort",
    // 230
    "Leak Results", "Start", "End ", "Change", "Time", "Date", "Pressure:", "Leak Rate:", "Permissable:",
    "PASS/FAIL:",
    // 240
    "OK", "Certificate Of Calibration", "Test Instrument Details", "Serial No:", "Certificate No.:", "Description:",
    "Date Of Issue:", "Range:", "Accuracy(%FS):", "Standard Instrument Details",
    // 250
    "Header:", "Results:", "Stored Data", "Live Data", "Footer:", "User Name:", "View", "Print Cert", "Save", "Exit",
    // 260
    "View Certificate Layout", "Exit", "MS-Excel  MS- Word Conversion Path", "MS-Excel Path", "MS-Word Path",
    "Browse", "Browse", "Cancel", "OK", "Logged File Data",
    // 270
    "File:", "RX3 Pro S/No.:", "PM S/No.:", "Alarm Flag", "Maximum", "Minimum", "Record", "Time", "Started", "End",
    // 280
    "No. Recs.", "Print", "Exit", "Graphical Leak Display", "Leak Rate:", "Start", "End", "Change", "Date & Time",
    "Current Record No.",
    // 290
    "Pressure", "Target Record No.", "DoCert", "START", "EXIT", "English", "TQC", "German", "French", "Spanish",
    // 300
    "Italian", "Zero", "Zero And Span ", "Zero/Span", "Span", "History", "VLM Version 2.00g", "Tare",
    "Reset Max/Min", "Range Limit",
    // 310
    "Update", "RX4 Software Version2.00g", "Panel Mount ", "Gas Controller Software ", "Hydrulic Controller ",
    "VLM Setup", "VLM Configuration", "Panel Mount Setup", "Panel Mount Configuration",
    "Panel Mount Certificate Number",
    // 320
    "Instr.No:", "Certificate Header / Footer", "Header: (Maximum of two lines)", "Footer: (Maximum of four lines) ",
    "Header Insert", "Footer Insert", "Update", "Remove Password", "VLM S/No.:", "Measure / Source:",
    // 330
    "Modem Status", "Telephone Number (Inc. STD):", "Result Code Format", "Connection Status", "Disconnect Modem",
    "Modem Settings", "Update Settings", "Modem Usage:", "Use Modem", "Do Not Use Modem",
    // 340
    "Dialling Mode:", "Tone Dialling", "Pulse Dialling", "Modem Setup", "ALMO SetUp", "ALMO Configuration",
    "Almo S/No.", "RX3 / IS Morvetin Monitor & Control-Software", "Internet Setup ", "Web address  :",
    // 350
    "Web Password :", "File Update Rate :", "Screen Refresh Rate :", "Max. No.of records :", "Connect Status :",
    "Update Settings ", " Internet Active", "Instrument Setup", "Instrument Configuration", "KRT581 S/No:",
}};

// Laid over a copy of the English captions to give row 1. It has 24 items, so the other 336 of the
// 360 captions are the English ones, including any English caption changed later. Many items put
// the product name in place of RX3 Pro: 21 turns "RX3 Pro Setup" into "TQC Setup". Others differ
// in wording, such as 124, where "Transducer / Transmitter Range" becomes "Calibrator", or only in
// spacing and case, such as 68, 178 and 356. Compare an item with the English text at its index
// before removing it as a duplicate.
constexpr Replacement kTqcCaptionWording[] = {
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

// The number in a group comment is the index of the text after it, and ten texts follow whatever
// the line breaks: in group 30 the eighth text, "BEENDEN", is caption 37. Neighbouring literals
// without a comma between them are one text, so the three pieces of caption 66 make the single
// word for size. A comma left out by mistake joins two captions in the same way and shifts the
// rest of the row. Captions 295 to 300 name the languages in the order of the table rows, so
// language 2 has its name at 297; this row gives each name in its own language.
constexpr CaptionRow kGermanCaptions = {{
    // 0
    "Modus", "Anzeigen", "Grafisch", "Text", "Einstellen", "Datei", "Ansicht", "Tabelle", "Import", "Drucken",
    // 10
    "Konvertieren", "Aufzeichnen", "Zertifikat", "Neu", "Bearbeiten", "L\xF6schen", "RS232", "Konfig", "Test",
    "Einrichtung",
    // 20
    "Passwort \xE4ndern", "RX3 Pro einrichten", "RX3 Pro Konfiguration", "Zertifikat-Nr. Ger\xE4t", "",
    "Zertifikat-Layout", "Benutzernamen", "Pfad Dateikonvertierung", "Kalibrierverfahren", "Sprache",
    // 30
    "Sprache \xFC" "bertragen", "Morvetin Monitor & Control-Software V2.03", "Druck", "Maximum", "Minimum",
    "Ger\xE4temodus", "Kommunikationsstatus", "BEENDEN", "Neues Kalibrierverfahren", "Dateiname:",
    // 40
    "Angaben Pr\xFC" "fling", "Serien-Nr.:", "Beschreibung :", "Typ:", "Genauigkeit(%FS):", "Bereich:",
    "Kalibrierpunkte", "Anzahl Kal.-Punkte:", "Text festlegen:", "Vakuum",
    // 50
    "Druck", "Punkte auf:", "Punkte ab:", "Kal.-Punkt:", "Wert:", "Text:", "Drucken", "Export", "Speichern",
    "Beenden",
    // 60
    "Sprache \xFC" "bertragen", "Sprache", "Anzahl Meldungen:", "Senden:", "Meldung:", "Pr\xFC" "fsumme:",
    "Gr\xF6" "\xDF" "e", "Komm.-Status:", "\xDC" "bertragung starten", "Beenden",
    // 70
    "Zertifikat-Layout", "Kopfzeilen-Versatz:", "Abbrechen", "\xDC" "bernehmen",
    "Textanzeige der Aufzeichnung in Echtzeit", "Warten auf Datens\xE4tze", "Dateiname:", "RX3 Pro Ser.-Nr.:",
    "PM Ser.-Nr.:", "Startzeit:",
    // 80
    "Maximum", "Min:", "Alarm-Flag:", "Datensatz-Nr.", "Datensatzdaten", "RX3 Pro", "EREIGNIS", "START", "STOPP",
    "Abbruch",
    // 90
    "Morvetin-Dateiformat konvertieren", "Morvetin-Dateiname:", "Dateityp konvertieren", "OK", "Abbrechen",
    "Leckanzeige Text", "Dateiname:", "Gestartet", "Endzeit:", "Leck",
    // 100
    "Startdruck:", "Anz. S\xE4tze:", "Leckrate:", "START", "ENDE", "Grafische Aufzeichnung", "RX3 Pro Ser.-Nr.:",
    "PM Ser.-Nr.:", "Alarm-Flags", "Gestartet",
    // 110
    "Anz. S\xE4tze", "EREIGNIS", "START", "STOPP", "ENDE", "Zertifikatsnummer", "RX3 Pro Zertifikatsnummer",
    "Abbrechen", "OK", "Zertifikat Ger\xE4teparameter",
    // 120
    "Ger\xE4tetyp", "Anzeiger", "Transmitter", "Ausgang Aufnehmer / Transmitter", "Bereich Aufnehmer / Transmitter",
    "Null:", "Endwert:", "Anzeigebereich", "Aufl\xF6sung", "Dezimalstellen",
    // 130
    "Anzahl Punkte:", "Vakuum", "Druck", "Auf", "Ab", "OK", "Beenden", "Aufgezeichnete Datens\xE4tze anzeigen",
    "Dateiname:", "RX3 Pro Ser.-Nr.:",
    // 140
    "PM Ser.-Nr.:", "Startzeit:", "Endzeit:", "Startdatum:", "Enddatum:", "Maximum", "Minimum:", "Alarm-Flag:",
    "Satz-Nr.:", "S\xE4tze gesamt:",
    // 150
    "Datensatzdaten", "Weiter", "Zur\xFC" "ck", "Schlie\xDF" "en", "Aufzeichnung einrichten", "Aufzeichnungsart:",
    "Aufzeichnung / Leck", "Anzeigemodus", "Aufzeichnung ", "Lecktest",
    // 160
    "Text", "Grafik", "Leckdauer", "Aufzeichnungsintervall", "Gew\xFCnschte Anzahl S\xE4tze", "OK", "ABBRECHEN",
    "PC-Port-Konfiguration", "Baudrate", "COM-Port",
    // 170
    "Stoppbits", "Abbrechen", "OK", "RX3 Pro Ger\xE4tekonfiguration", "RX3 Pro Ser.-Nr.:", "Sprache",
    "Aufl\xF6sung:", "Temperaturkomp.:", "RS232-Status:", "Aufzeichnungsstatus:",
    // 180
    "Einheit:", "Serien-Nr.:", "Ger\xE4tetyp:", "Bereichsgrenze:", "Minimum", "Maximum", "\xDC" "berlast",
    "Genauigkeit", "OK", "Zertifikat-Benutzernamen",
    // 190
    "Benutzernummer", "Benutzerliste", "Aktiver Benutzer", "Abbrechen", "OK", "Grafische Anzeige", "Max.", "Min.",
    "Alarm-Flag", "PM Ser.-Nr.",
    // 200
    "Gestartet", "Satz-Nr.", "SPEICHERN", "START", "STOPP", "ENDE", "Zertifikatsdaten", "Ger\xE4teanzeige",
    "Angelegter Druck", "Ger\xE4tefehler",
    // 210
    "Fehler(%FS)", "(* au\xDF" "erhalb der Genauigkeit)", "Druckanzeige", "Einheit 1", "Einheit 2", "Temp(C):",
    "Messwert \xFC" "bernehmen", "Zur\xFC" "ck", "Weiter", "Einstellungen",
    // 220
    "Zertifikat-Hauptfenster", "Passwort \xE4ndern", "Altes Passwort eingeben", "Neues Passwort eingeben",
    "Neues Passwort wiederholen", "OK", "Abbrechen", "Passwort pr\xFC" "fen", "Passwort eingeben:", "Abbruch",
    // 230
    "Leckergebnisse", "Start", "Ende ", "\xC4nderung", "Zeit", "Datum", "Druck:", "Leckrate:", "Zul\xE4ssig:",
    "ERGEBNIS:",
    // 240
    "OK", "Kalibrierschein", "Angaben Pr\xFC" "fling", "Serien-Nr.:", "Zertifikat-Nr.:", "Beschreibung:",
    "Ausstellungsdatum:", "Bereich:", "Genauigkeit(%FS):", "Angaben Normalger\xE4t",
    // 250
    "Kopfzeile:", "Ergebnisse:", "Gespeicherte Daten", "Live-Daten", "Fu\xDFzeile:", "Benutzername:", "Ansicht",
    "Zert. drucken", "Speichern", "Beenden",
    // 260
    "Zertifikat-Layout anzeigen", "Beenden", "MS-Excel / MS-Word Konvertierungspfad", "MS-Excel-Pfad",
    "MS-Word-Pfad", "Durchsuchen", "Durchsuchen", "Abbrechen", "OK", "Aufgezeichnete Daten",
    // 270
    "Datei:", "RX3 Pro Ser.-Nr.:", "PM Ser.-Nr.:", "Alarm-Flag", "Maximum", "Minimum", "Datensatz", "Zeit",
    "Gestartet", "Ende",
    // 280
    "Anz. S\xE4tze", "Drucken", "Beenden", "Grafische Leckanzeige", "Leckrate:", "Start", "Ende", "\xC4nderung",
    "Datum & Zeit", "Aktuelle Satz-Nr.",
    // 290
    "Druck", "Ziel-Satz-Nr.", "Zertifikat", "START", "ENDE", "English", "TQC", "Deutsch", "Fran\xE7" "ais",
    "Espa\xF1ol",
    // 300
    "Italiano", "Null", "Null und Spanne ", "Null/Spanne", "Spanne", "Verlauf", "VLM Version 2.00g", "Tara",
    "Max/Min r\xFC" "cksetzen", "Bereichsgrenze",
    // 310
    "Aktualisieren", "RX4 Software Version 2.00g", "Einbauger\xE4t ", "Gasregler-Software ", "Hydraulikregler ",
    "VLM einrichten", "VLM Konfiguration", "Einbauger\xE4t einrichten", "Einbauger\xE4t Konfiguration",
    "Einbauger\xE4t Zertifikat-Nr.",
    // 320
    "Ger\xE4te-Nr.:", "Zertifikat Kopf- / Fu\xDFzeile", "Kopfzeile: (maximal zwei Zeilen)",
    "Fu\xDFzeile: (maximal vier Zeilen) ", "Kopfzeile einf\xFCgen", "Fu\xDFzeile einf\xFCgen", "Aktualisieren",
    "Passwort entfernen", "VLM Ser.-Nr.:", "Messen / Geben:",
    // 330
    "Modemstatus", "Telefonnummer (mit Vorwahl):", "Ergebniscode-Format", "Verbindungsstatus", "Modem trennen",
    "Modemeinstellungen", "Einstellungen aktualisieren", "Modemnutzung:", "Modem verwenden", "Modem nicht verwenden",
    // 340
    "W\xE4hlverfahren:", "Tonwahl", "Impulswahl", "Modem einrichten", "ALMO einrichten", "ALMO Konfiguration",
    "Almo Ser.-Nr.", "RX3 / IS Morvetin Monitor & Control-Software", "Internet einrichten ", "Web-Adresse  :",
    // 350
    "Web-Passwort :", "Datei-Updaterate :", "Bildwiederholrate :", "Max. Anz. S\xE4tze :", "Verbindungsstatus :",
    "Einstellungen aktualisieren ", " Internet aktiv", "Ger\xE4t einrichten", "Ger\xE4tekonfiguration",
    "KRT581 Ser.-Nr.:",
}};

// Equal English captions need not be equal here: START at 87 is a button text, "D\xC9PART", while
// Start at 231 is "D\xE9" "but". Translate by index and by place of use, not by word. The button
// texts are also quoted inside the French messages: message 75 tells the user to press the START
// and EVENT buttons, and message 370 names START and EXIT. When captions 86, 87, 103, 104, 111,
// 112, 114, 203, 205, 293 or 294 are reworded, the messages have to follow, or they ask for a
// button that has another name on the screen.
constexpr CaptionRow kFrenchCaptions = {{
    // 0
    "Mode", "Visualiser", "Graphique", "Texte", "Contr\xF4ler", "Fichier", "Afficher", "Tableau", "Importer",
    "Imprimer",
    // 10
    "Convertir", "Enregistrement", "Certificat", "Nouveau", "Modifier", "Supprimer", "RS232", "Config", "Test",
    "R\xE9glages",
    // 20
    "Changer mot de passe", "R\xE9glages RX3 Pro", "Configuration RX3 Pro", "N\xB0 certificat instrument", "",
    "Mise en page certificat", "Noms d'utilisateurs", "Chemin de conversion", "Proc\xE9" "dure d'\xE9talonnage",
    "Langage:",
    // 30
    "T\xE9l\xE9" "charger langue", "Morvetin Monitor & Control-Software V2.03", "Pression", "Maximum", "Minimum",
    "Mode unit\xE9", "\xC9tat communication", "QUITTER", "Nouvelle proc\xE9" "dure d'\xE9talonnage",
    "Nom du fichier:",
    // 40
    "D\xE9tails instrument test\xE9", "N\xB0 de s\xE9rie:", "Description :", "Type:", "Pr\xE9" "cision(%FS):",
    "\xC9tendue:", "Points d'\xE9talonnage", "Nombre de points \xE9tal.:", "D\xE9" "finir texte:", "Vide",
    // 50
    "Pression", "Points mont\xE9" "e:", "Points descente:", "Point \xE9tal.:", "Valeur:", "Texte:", "Imprimer",
    "Exporter", "Enregistrer", "Quitter",
    // 60
    "T\xE9l\xE9" "charger une langue", "Langue", "Nb de messages:", "Envoi:", "Message:", "Somme contr\xF4le:",
    "Taille", "\xC9tat comm.:", "D\xE9marrer transfert", "Quitter",
    // 70
    "Mise en page certificat", "D\xE9" "calage en-t\xEAte:", "Annuler", "Appliquer",
    "Affichage texte en temps r\xE9" "el", "En attente des enregistrements", "Nom du fichier:",
    "N\xB0 s\xE9rie RX3 Pro:", "N\xB0 s\xE9rie PM:", "Heure d\xE9" "but:",
    // 80
    "Maximum", "Min:", "Indicateur alarme:", "N\xB0 enreg.", "Donn\xE9" "es enreg.", "RX3 Pro", "\xC9V\xC9NEMENT",
    "D\xC9PART", "ARR\xCAT", "Abandon",
    // 90
    "Convertir format fichier Morvetin", "Nom fichier Morvetin:", "Convertir type fichier", "OK", "Annuler",
    "Affichage fuite texte", "Nom du fichier:", "D\xE9marr\xE9", "Heure fin:", "Fuite",
    // 100
    "Pression d\xE9part:", "Nb enreg.:", "Taux de fuite:", "D\xC9PART", "SORTIE", "Enregistrement graphique",
    "N\xB0 s\xE9rie RX3 Pro:", "N\xB0 s\xE9rie PM:", "Indicateurs alarme", "D\xE9marr\xE9",
    // 110
    "Nb enreg.", "\xC9V\xC9NEMENT", "D\xC9PART", "ARR\xCAT", "SORTIE", "Num\xE9ro de certificat",
    "N\xB0 certificat RX3 Pro", "Annuler", "OK", "Param\xE8tres unit\xE9 certificat",
    // 120
    "Type d'instrument", "Indicateur", "Transmetteur", "Sortie capteur / transmetteur",
    "\xC9tendue capteur / transmetteur", "Z\xE9ro:", "Pleine \xE9" "chelle:", "\xC9tendue indicateur",
    "R\xE9solution", "D\xE9" "cimales",
    // 130
    "Nb de points:", "Vide", "Pression", "Mont\xE9" "e", "Descente", "OK", "Quitter",
    "Voir enregistrements du fichier", "Nom du fichier:", "N\xB0 s\xE9rie RX3 Pro:",
    // 140
    "N\xB0 s\xE9rie PM:", "Heure d\xE9" "but:", "Heure fin:", "Date d\xE9" "but:", "Date fin:", "Maximum",
    "Minimum:", "Indicateur alarme:", "N\xB0 enreg.:", "Total enreg.:",
    // 150
    "Donn\xE9" "es enreg.", "Suivant", "Pr\xE9" "c.", "Fermer", "R\xE9glage enregistrement", "Type enreg.:",
    "Enreg. / Fuite", "Mode d'affichage", "Enreg. ", "Test de fuite",
    // 160
    "Texte", "Graphique", "Dur\xE9" "e fuite", "Intervalle d'enreg.", "Nombre d'enreg. requis", "OK", "ANNULER",
    "Configuration port PC", "D\xE9" "bit en bauds", "Port COM",
    // 170
    "Bits de stop", "Annuler", "OK", "Configuration unit\xE9 RX3 Pro", "N\xB0 s\xE9rie RX3 Pro:", "Langue",
    "R\xE9solution:", "Comp. temp\xE9rature:", "\xC9tat RS232:", "\xC9tat enreg.:",
    // 180
    "Unit\xE9:", "N\xB0 de s\xE9rie:", "Type unit\xE9:", "Limite \xE9tendue:", "Minimum", "Maximum", "Surcharge",
    "Pr\xE9" "cision", "OK", "Noms utilisateurs certificat",
    // 190
    "N\xB0 utilisateur", "Liste des utilisateurs", "Utilisateur actif", "Annuler", "OK", "Visualisation graphique",
    "Max.", "Min.", "Indicateur alarme", "N\xB0 s\xE9rie PM",
    // 200
    "D\xE9marr\xE9", "N\xB0 enreg.", "ENREGISTRER", "D\xC9PART", "ARR\xCAT", "SORTIE", "Donn\xE9" "es certificat",
    "Lecture instrument", "Pression appliqu\xE9" "e", "Erreur instrument",
    // 210
    "Erreur(%FS)", "(* hors pr\xE9" "cision sp\xE9" "cifi\xE9" "e)", "Lecture pression", "Unit\xE9 1", "Unit\xE9 2",
    "Temp(C):", "Prendre mesure", "Pr\xE9" "c.", "Suivant", "Panneau r\xE9glages",
    // 220
    "Panneau princ. cert.", "Modifier mot de passe", "Ancien mot de passe", "Nouveau mot de passe",
    "Confirmer mot de passe", "OK", "Annuler", "V\xE9rifier mot de passe", "Mot de passe:", "Abandon",
    // 230
    "R\xE9sultats fuite", "D\xE9" "but", "Fin ", "Variation", "Heure", "Date", "Pression:", "Taux de fuite:",
    "Admissible:", "R\xC9SULTAT:",
    // 240
    "OK", "Certificat d'\xE9talonnage", "D\xE9tails instrument test\xE9", "N\xB0 de s\xE9rie:", "N\xB0 certificat:",
    "Description:", "Date d'\xE9mission:", "\xC9tendue:", "Pr\xE9" "cision(%FS):", "D\xE9tails instrument \xE9talon",
    // 250
    "En-t\xEAte:", "R\xE9sultats:", "Donn\xE9" "es stock\xE9" "es", "Donn\xE9" "es directes", "Pied de page:",
    "Utilisateur:", "Afficher", "Imprimer cert.", "Enregistrer", "Quitter",
    // 260
    "Voir mise en page certificat", "Quitter", "Chemin conversion MS-Excel / MS-Word", "Chemin MS-Excel",
    "Chemin MS-Word", "Parcourir", "Parcourir", "Annuler", "OK", "Donn\xE9" "es enregistr\xE9" "es",
    // 270
    "Fichier:", "N\xB0 s\xE9rie RX3 Pro:", "N\xB0 s\xE9rie PM:", "Indicateur alarme", "Maximum", "Minimum", "Enreg.",
    "Heure", "D\xE9marr\xE9", "Fin",
    // 280
    "Nb enreg.", "Imprimer", "Quitter", "Affichage graphique fuite", "Taux de fuite:", "D\xE9" "but", "Fin",
    "Variation", "Date & heure", "N\xB0 enreg. actuel",
    // 290
    "Pression", "N\xB0 enreg. cible", "Certificat", "D\xC9PART", "SORTIE", "Anglais", "TQC", "Allemand",
    "Fran\xE7" "ais", "Espagnol",
    // 300
    "Italien", "Z\xE9ro", "Z\xE9ro et \xE9" "chelle ", "Z\xE9ro/\xC9" "chelle", "\xC9" "chelle", "Historique",
    "VLM version 2.00g", "Tare", "RAZ Max/Min", "Limite \xE9tendue",
    // 310
    "Mettre \xE0 jour", "Logiciel RX4 version 2.00g", "Montage panneau ", "Logiciel r\xE9gulateur gaz ",
    "R\xE9gulateur hydraulique ", "R\xE9glages VLM", "Configuration VLM", "R\xE9glages montage panneau",
    "Configuration montage panneau", "N\xB0 certificat montage panneau",
    // 320
    "N\xB0 instr.:", "En-t\xEAte / pied certificat", "En-t\xEAte: (deux lignes maximum)",
    "Pied de page: (quatre lignes max.) ", "Ins\xE9rer en-t\xEAte", "Ins\xE9rer pied de page", "Mettre \xE0 jour",
    "Supprimer mot de passe", "N\xB0 s\xE9rie VLM:", "Mesure / Source:",
    // 330
    "\xC9tat modem", "N\xB0 de t\xE9l\xE9phone (avec indicatif):", "Format code r\xE9sultat", "\xC9tat connexion",
    "D\xE9" "connecter modem", "R\xE9glages modem", "Mettre \xE0 jour r\xE9glages", "Utilisation modem:",
    "Utiliser modem", "Ne pas utiliser modem",
    // 340
    "Mode num\xE9rotation:", "Fr\xE9quences vocales", "Impulsions", "R\xE9glages modem", "R\xE9glages ALMO",
    "Configuration ALMO", "N\xB0 s\xE9rie Almo", "RX3 / IS Morvetin Monitor & Control-Software",
    "R\xE9glages Internet ", "Adresse web  :",
    // 350
    "Mot de passe web :", "Fr\xE9q. mise \xE0 jour fichier :", "Fr\xE9q. rafra\xEE" "chissement \xE9" "cran :",
    "Nb max. d'enreg. :", "\xC9tat connexion :", "Mettre \xE0 jour r\xE9glages ", " Internet actif",
    "R\xE9glages instrument", "Configuration instrument", "N\xB0 s\xE9rie KRT581:",
}};

// Whether a literal has to be closed after an escape depends on the next letter alone. The word
// for password is split after \xF1 because an a follows, which is a hex digit; the word for size
// at caption 66 is not, since o is none, and neither is the n after \xED in the word for minimum.
// Blanks at the ends are part of a caption: 158, 232, 302, 312 to 314 and 355 end with one and 356
// begins with one, as in the English row. Keep them when editing, since a caller gets the text
// exactly as it stands.
constexpr CaptionRow kSpanishCaptions = {{
    // 0
    "Modo", "Monitor", "Gr\xE1" "fico", "Texto", "Control", "Archivo", "Ver", "Tabla", "Importar", "Imprimir",
    // 10
    "Convertir", "Registro", "Certificado", "Nuevo", "Editar", "Borrar", "RS232", "Config", "Prueba", "Ajustes",
    // 20
    "Cambiar contrase\xF1" "a", "Ajustes RX3 Pro", "Configuraci\xF3n RX3 Pro", "N\xBA certificado instrumento", "",
    "Formato del certificado", "Nombres de usuario", "Ruta de conversi\xF3n", "Procedimiento de calibraci\xF3n",
    "Idioma",
    // 30
    "Descargar idioma", "Morvetin Monitor & Control-Software V2.03", "Presi\xF3n", "M\xE1ximo", "M\xEDnimo",
    "Modo unidad", "Estado comunicaci\xF3n", "SALIR", "Nuevo procedimiento de calibraci\xF3n", "Nombre archivo:",
    // 40
    "Datos instrumento a prueba", "N\xBA de serie:", "Descripci\xF3n :", "Tipo:", "Precisi\xF3n(%FS):", "Rango:",
    "Puntos de calibraci\xF3n", "N\xFAmero de puntos cal.:", "Fijar texto:", "Vac\xEDo",
    // 50
    "Presi\xF3n", "Puntos subida:", "Puntos bajada:", "Punto cal.:", "Valor:", "Texto:", "Imprimir", "Exportar",
    "Guardar", "Salir",
    // 60
    "Descargar un idioma", "Idioma", "N\xBA de mensajes:", "Enviando:", "Mensaje:", "Suma control:", "Tama\xF1o",
    "Estado com.:", "Iniciar descarga", "Salir",
    // 70
    "Formato del certificado", "Desplaz. encabezado:", "Cancelar", "Aplicar",
    "Visualizaci\xF3n de texto en tiempo real", "Esperando registros", "Nombre archivo:", "N\xBA serie RX3 Pro:",
    "N\xBA serie PM:", "Hora inicio:",
    // 80
    "M\xE1ximo", "M\xEDn:", "Indicador alarma:", "N\xBA registro", "Datos registro", "RX3 Pro", "EVENTO", "INICIO",
    "PARAR", "Abortar",
    // 90
    "Convertir formato archivo Morvetin", "Archivo Morvetin:", "Convertir tipo archivo", "OK", "Cancelar",
    "Visualizaci\xF3n fuga texto", "Nombre archivo:", "Iniciado", "Hora fin:", "Fuga",
    // 100
    "Presi\xF3n inicial:", "N\xBA reg.:", "Tasa de fuga:", "INICIO", "SALIR", "Registro gr\xE1" "fico",
    "N\xBA serie RX3 Pro:", "N\xBA serie PM:", "Indicadores alarma", "Iniciado",
    // 110
    "N\xBA reg.", "EVENTO", "INICIO", "PARAR", "SALIR", "N\xFAmero de certificado", "N\xBA certificado RX3 Pro",
    "Cancelar", "OK", "Par\xE1metros unidad certificado",
    // 120
    "Tipo de instrumento", "Indicador", "Transmisor", "Salida transductor / transmisor",
    "Rango transductor / transmisor", "Cero:", "Fondo escala:", "Rango indicador", "Resoluci\xF3n", "Decimales",
    // 130
    "N\xBA de puntos:", "Vac\xEDo", "Presi\xF3n", "Subida", "Bajada", "OK", "Salir", "Ver registros del archivo",
    "Nombre archivo:", "N\xBA serie RX3 Pro:",
    // 140
    "N\xBA serie PM:", "Hora inicio:", "Hora fin:", "Fecha inicio:", "Fecha fin:", "M\xE1ximo", "M\xEDnimo:",
    "Indicador alarma:", "N\xBA registro:", "Total registros:",
    // 150
    "Datos registro", "Siguiente", "Anter.", "Cerrar", "Ajuste de registro", "Tipo registro:", "Registro / Fuga",
    "Modo de visualizaci\xF3n", "Registro ", "Prueba de fuga",
    // 160
    "Texto", "Gr\xE1" "fico", "Duraci\xF3n fuga", "Intervalo de registro", "N\xFAmero de registros requerido", "OK",
    "CANCELAR", "Configuraci\xF3n puerto PC", "Velocidad baudios", "Puerto COM",
    // 170
    "Bits de parada", "Cancelar", "OK", "Configuraci\xF3n unidad RX3 Pro", "N\xBA serie RX3 Pro:", "Idioma",
    "Resoluci\xF3n:", "Comp. temperatura:", "Estado RS232:", "Estado registro:",
    // 180
    "Unidad:", "N\xBA de serie:", "Tipo unidad:", "L\xEDmite rango:", "M\xEDnimo", "M\xE1ximo", "Sobrecarga",
    "Precisi\xF3n", "OK", "Usuarios del certificado",
    // 190
    "N\xBA de usuario", "Lista de usuarios", "Usuario activo", "Cancelar", "OK", "Monitorizaci\xF3n gr\xE1" "fica",
    "M\xE1x.", "M\xEDn.", "Indicador alarma", "N\xBA serie PM",
    // 200
    "Iniciado", "N\xBA reg.", "GUARDAR", "INICIO", "PARAR", "SALIR", "Datos del certificado", "Lectura instrumento",
    "Presi\xF3n aplicada", "Error instrumento",
    // 210
    "Error(%FS)", "(* fuera de precisi\xF3n)", "Lectura presi\xF3n", "Unidad 1", "Unidad 2", "Temp(C):",
    "Tomar lectura", "Anter.", "Siguiente", "Panel de ajustes",
    // 220
    "Panel princ. cert.", "Modificar contrase\xF1" "a", "Contrase\xF1" "a anterior", "Nueva contrase\xF1" "a",
    "Repetir nueva contrase\xF1" "a", "OK", "Cancelar", "Verificar contrase\xF1" "a", "Contrase\xF1" "a:", "Abortar",
    // 230
    "Resultados fuga", "Inicio", "Fin ", "Cambio", "Hora", "Fecha", "Presi\xF3n:", "Tasa de fuga:", "Admisible:",
    "RESULTADO:",
    // 240
    "OK", "Certificado de calibraci\xF3n", "Datos instrumento a prueba", "N\xBA de serie:", "N\xBA certificado:",
    "Descripci\xF3n:", "Fecha de emisi\xF3n:", "Rango:", "Precisi\xF3n(%FS):", "Datos instrumento patr\xF3n",
    // 250
    "Encabezado:", "Resultados:", "Datos guardados", "Datos en vivo", "Pie de p\xE1gina:", "Usuario:", "Ver",
    "Imprimir cert.", "Guardar", "Salir",
    // 260
    "Ver formato del certificado", "Salir", "Ruta conversi\xF3n MS-Excel / MS-Word", "Ruta MS-Excel", "Ruta MS-Word",
    "Examinar", "Examinar", "Cancelar", "OK", "Datos registrados",
    // 270
    "Archivo:", "N\xBA serie RX3 Pro:", "N\xBA serie PM:", "Indicador alarma", "M\xE1ximo", "M\xEDnimo", "Registro",
    "Hora", "Iniciado", "Fin",
    // 280
    "N\xBA reg.", "Imprimir", "Salir", "Visualizaci\xF3n gr\xE1" "fica fuga", "Tasa de fuga:", "Inicio", "Fin",
    "Cambio", "Fecha y hora", "N\xBA registro actual",
    // 290
    "Presi\xF3n", "N\xBA registro destino", "Certificado", "INICIO", "SALIR", "Ingl\xE9s", "TQC", "Alem\xE1n",
    "Franc\xE9s", "Espa\xF1ol",
    // 300
    "Italiano", "Cero", "Cero y alcance ", "Cero/Alcance", "Alcance", "Historial", "VLM versi\xF3n 2.00g", "Tara",
    "Reiniciar M\xE1x/M\xEDn", "L\xEDmite rango",
    // 310
    "Actualizar", "Software RX4 versi\xF3n 2.00g", "Montaje panel ", "Software controlador gas ",
    "Controlador hidr\xE1ulico ", "Ajustes VLM", "Configuraci\xF3n VLM", "Ajustes montaje panel",
    "Configuraci\xF3n montaje panel", "N\xBA certificado montaje panel",
    // 320
    "N\xBA instr.:", "Encabezado / pie certificado", "Encabezado: (m\xE1ximo dos l\xEDneas)",
    "Pie de p\xE1gina: (m\xE1ximo cuatro l\xEDneas) ", "Insertar encabezado", "Insertar pie", "Actualizar",
    "Quitar contrase\xF1" "a", "N\xBA serie VLM:", "Medir / Generar:",
    // 330
    "Estado m\xF3" "dem", "N\xBA tel\xE9" "fono (con prefijo):", "Formato c\xF3" "digo resultado",
    "Estado conexi\xF3n", "Desconectar m\xF3" "dem", "Ajustes m\xF3" "dem", "Actualizar ajustes",
    "Uso del m\xF3" "dem:", "Usar m\xF3" "dem", "No usar m\xF3" "dem",
    // 340
    "Modo marcaci\xF3n:", "Marcaci\xF3n por tonos", "Marcaci\xF3n por pulsos", "Ajustes m\xF3" "dem", "Ajustes ALMO",
    "Configuraci\xF3n ALMO", "N\xBA serie Almo", "RX3 / IS Morvetin Monitor & Control-Software", "Ajustes Internet ",
    "Direcci\xF3n web :",
    // 350
    "Contrase\xF1" "a web :", "Frec. actualiz. archivo :", "Frec. refresco pantalla :", "N\xBA m\xE1x. registros :",
    "Estado conexi\xF3n :", "Actualizar ajustes ", " Internet activo", "Ajustes instrumento",
    "Configuraci\xF3n instrumento", "N\xBA serie KRT581:",
}};

// A complete row of its own, unlike the Italian messages, which borrow from German. The same
// English word can have two renderings: Cancel is "Annulla" at 72 and 117 but "Cancella" at 94.
// Version numbers are plain text inside the captions and come from no constant. The one in caption
// 31 stands in this row, in the English, German, French and Spanish rows and in the TQC list, so a
// new number has to be typed in six places; captions 306 and 311 carry version numbers too.
constexpr CaptionRow kItalianCaptions = {{
    // 0
    "Modo", "Monitor", "Grafico", "Testo", "Controllo", "File", "Visualizza", "Tabella", "Importa", "Stampa",
    // 10
    "Converti", "Registra", "Certificato", "Nuovo", "Modifica", "Elimina", "RS232", "Config", "Prova",
    "Impostazioni",
    // 20
    "Cambia password", "Impostazioni RX3 Pro", "Configurazione RX3 Pro", "N. certificato strumento", "",
    "Formato certificato", "Nomi utente", "Percorso conversione", "Procedura di taratura", "Idioma/Linguaggio",
    // 30
    "Scarica lingua", "Morvetin Monitor & Control-Software V2.03", "Pressione", "Massimo", "Minimo", "Modo unit\xE1",
    "Stato comunicazione", "ESCI", "Nuova procedura di taratura", "Nome file:",
    // 40
    "Dati strumento in prova", "N. di serie:", "Descrizione :", "Tipo:", "Precisione(%FS):", "Campo:",
    "Punti di taratura", "Numero punti tar.:", "Imposta testo:", "Vuoto",
    // 50
    "Pressione", "Punti salita:", "Punti discesa:", "Punto tar.:", "Valore:", "Testo:", "Stampa", "Esporta", "Salva",
    "Esci",
    // 60
    "Scarica una lingua", "Lingua", "N. messaggi:", "Invio:", "Messaggio:", "Checksum:", "Dimensione", "Stato com.:",
    "Avvia scaricamento", "Esci",
    // 70
    "Formato certificato", "Offset intestazione:", "Annulla", "Applica", "Visualizzazione testo in tempo reale",
    "In attesa dei record", "Nome file:", "N. serie RX3 Pro:", "N. serie PM:", "Ora inizio:",
    // 80
    "Massimo", "Min:", "Flag allarme:", "N. record", "Dati record", "RX3 Pro", "EVENTO", "AVVIO", "STOP",
    "Interrompi",
    // 90
    "Converti formato file Morvetin", "Nome file Morvetin:", "Converti tipo file", "OK", "Cancella",
    "Visualizzazione perdita testo", "Nome file:", "Avviato", "Ora fine:", "Perdita",
    // 100
    "Pressione iniziale:", "N. record:", "Tasso perdita:", "AVVIO", "ESCI", "Registrazione grafica",
    "N. serie RX3 Pro:", "N. serie PM:", "Flag allarme", "Avviato",
    // 110
    "N. record", "EVENTO", "AVVIO", "STOP", "ESCI", "Numero certificato", "N. certificato RX3 Pro", "Annulla", "OK",
    "Parametri unit\xE1 certificato",
    // 120
    "Tipo strumento", "Indicatore", "Trasmettitore", "Uscita trasduttore / trasmettitore",
    "Campo trasduttore / trasmettitore", "Zero:", "Fondo scala:", "Campo indicatore", "Risoluzione", "Decimali",
    // 130
    "N. punti:", "Vuoto", "Pressione", "Salita", "Discesa", "OK", "Esci", "Visualizza record del file", "Nome file:",
    "N. serie RX3 Pro:",
    // 140
    "N. serie PM:", "Ora inizio:", "Ora fine:", "Data inizio:", "Data fine:", "Massimo", "Minimo:", "Flag allarme:",
    "N. record:", "Totale record:",
    // 150
    "Dati record", "Succ.", "Prec.", "Chiudi", "Impostazione registrazione", "Tipo registrazione:", "Reg. / Perdita",
    "Modo visualizzazione", "Registro ", "Prova perdita",
    // 160
    "Testo", "Grafico", "Durata perdita", "Intervallo registrazione", "Numero di record richiesti", "OK", "CANCELLA",
    "Configurazione porta PC", "Velocit\xE1 (baud)", "Porta COM",
    // 170
    "Bit di stop", "Annulla", "OK", "Configurazione unit\xE1 RX3 Pro", "N. serie RX3 Pro:", "Lingua",
    "Risoluzione:", "Comp. temperatura:", "Stato RS232:", "Stato registrazione:",
    // 180
    "Unit\xE1:", "N. di serie:", "Tipo unit\xE1:", "Limite campo:", "Minimo", "Massimo", "Sovraccarico",
    "Precisione", "OK", "Nomi utente certificato",
    // 190
    "Numero utente", "Elenco utenti", "Utente attivo", "Annulla", "OK", "Monitoraggio grafico", "Max.", "Min.",
    "Flag allarme", "N. serie PM",
    // 200
    "Avviato", "N. rec.", "SALVA", "AVVIO", "STOP", "ESCI", "Dati certificato", "Lettura strumento",
    "Pressione applicata", "Errore strumento",
    // 210
    "Errore(%FS)", "(* fuori precisione dichiarata)", "Lettura pressione", "Unit\xE1 1", "Unit\xE1 2", "Temp(C):",
    "Acquisisci lettura", "Prec.", "Succ.", "Pannello impostazioni",
    // 220
    "Pannello princ. cert.", "Modifica password", "Vecchia password", "Nuova password", "Ripeti nuova password",
    "OK", "Annulla", "Verifica password", "Password:", "Interrompi",
    // 230
    "Risultati perdita", "Inizio", "Fine ", "Variazione", "Ora", "Data", "Pressione:", "Tasso perdita:", "Ammesso:",
    "ESITO:",
    // 240
    "OK", "Certificato di taratura", "Dati strumento in prova", "N. di serie:", "N. certificato:", "Descrizione:",
    "Data di emissione:", "Campo:", "Precisione(%FS):", "Dati strumento campione",
    // 250
    "Intestazione:", "Risultati:", "Dati memorizzati", "Dati in tempo reale", "Pi\xE8 di pagina:", "Utente:",
    "Visualizza", "Stampa cert.", "Salva", "Esci",
    // 260
    "Visualizza formato certificato", "Esci", "Percorso conversione MS-Excel / MS-Word", "Percorso MS-Excel",
    "Percorso MS-Word", "Sfoglia", "Sfoglia", "Annulla", "OK", "Dati registrati",
    // 270
    "File:", "N. serie RX3 Pro:", "N. serie PM:", "Flag allarme", "Massimo", "Minimo", "Record", "Ora", "Avviato",
    "Fine",
    // 280
    "N. record", "Stampa", "Esci", "Visualizzazione grafica perdita", "Tasso perdita:", "Inizio", "Fine",
    "Variazione", "Data e ora", "N. record attuale",
    // 290
    "Pressione", "N. record obiettivo", "Certificato", "AVVIO", "ESCI", "English", "TQC", "Deutsch",
    "Fran\xE7" "ais", "Espa\xF1ol",
    // 300
    "Italiano", "Zero", "Zero e span ", "Zero/Span", "Span", "Cronologia", "VLM versione 2.00g", "Tara",
    "Azzera Max/Min", "Limite campo",
    // 310
    "Aggiorna", "Software RX4 versione 2.00g", "Da pannello ", "Software controllore gas ", "Controllore idraulico ",
    "Impostazioni VLM", "Configurazione VLM", "Impostazioni da pannello", "Configurazione da pannello",
    "N. certificato da pannello",
    // 320
    "N. strum.:", "Intestazione / pi\xE8 certificato", "Intestazione: (massimo due righe)",
    "Pi\xE8 di pagina: (massimo quattro righe) ", "Inserisci intestazione", "Inserisci pi\xE8 di pagina", "Aggiorna",
    "Rimuovi password", "N. serie VLM:", "Misura / Genera:",
    // 330
    "Stato modem", "N. telefono (con prefisso):", "Formato codice risultato", "Stato connessione",
    "Disconnetti modem", "Impostazioni modem", "Aggiorna impostazioni", "Uso modem:", "Usa modem", "Non usare modem",
    // 340
    "Modo selezione:", "Selezione a toni", "Selezione a impulsi", "Impostazioni modem", "Impostazioni ALMO",
    "Configurazione ALMO", "N. serie Almo", "RX3 / IS Morvetin Monitor & Control-Software", "Impostazioni Internet ",
    "Indirizzo web :",
    // 350
    "Password web :", "Freq. aggiorn. file :", "Freq. aggiorn. schermo :", "N. max record :", "Stato connessione :",
    "Aggiorna impostazioni ", " Internet attivo", "Impostazioni strumento", "Configurazione strumento",
    "N. serie KRT581:",
}};

// ---------------------------------------------------------------- messages

constexpr MessageRow kEnglishMessages = {{
    // 0
    "", "", "A.N Other", "Pro Certificate No.", "Monitor Mode", "Control Mode", "RS232 Status",
    "Please turn RS232 status OFF", "RS232 Comms.", "No communication",
    // 10
    "PC/ Pro Communication validated.", "Unit Config", "Unit not calibrated", "Low", "Normal", "High", "On", "Off",
    "Absolute", "English",
    // 20
    "Other", "Pro Configuration", "Unit not ONLINE", "Morvetin Monitor/Control Software Ver2.00c", "", "", "",
    "File Extension", "Must be .imp, .log  or .mon", "Cannot get size",
    // 30
    "No records found", "Aborting Operation", "File Error", "Invalid file extension", "Already logging", "Logging",
    "Record File", "Save Records", "Import Request", "Records Received.  Save? ",
    // 40
    "Export", "Pro not set up for Export", "Import file", "Operation Aborted", "Monitor Save File",
    "File already exists.  Overwrite Y/N?", "Overwrite Y/N?", "Monitor Open File", "Error opening file", "File save",
    // 50
    "File saved", "Monitor Mode Request", "Monitor Graphical", "Monitor Text", "Leak request",
    "Leak duration not set", "Please set time ", "Please set Time interval to 2 seconds or more",
    "Time interval is greater than leak duration ", "Please change",
    // 60
    "seconds", "minutes", "hours", "days", "Log/leak File", "Leak Open file", "Import", "Done",
    "No of records received", "File Updated",
    // 70
    "Importing file", "Error in importing detected please try again", "Received Packet", "Out of Sequence",
    "Log Event", "Press START and then EVENT to log", "Event", "Logging completed and File stored", "Log Request",
    "Please turn  Pro log STATUS OFF",
    // 80
    "Timed logging", "Turn RS232 status ON", "timed", "keyed", "Log start", "Pro not ready for logging",
    "Press START to start logging", "logging turned OFF", "Records received.  Save?", "Leak test",
    // 90
    "Put Unit into timed mode", " Pro not set for leak start ", "Log record count", "Max records allowed is 86400",
    "Log file", "RS232 Message", "No errors", "Invalid Port number", "No port is open", "Time out error",
    // 100
    "Delete file", "Name of file to delete", "Are you Sure Y/N", "Not deleted", "File", "Time started : ",
    "Time Finished: ", "Print Request", "Name of file to print", "File Not Printed",
    // 110
    "Certificate / Cal Procedure Password", "ACCESS DENIED Incorrect Password", "Change Password",
    "Incorrect Password entered", "Password Updated", "Password entry", "Password NOT updated",
    "Delete Certificate file", "Must have .cer extension", "Are you sure ?",
    // 120
    "File not deleted", "Cal/leak Certificate", "Normal or Leak", "NORMAL", "LEAK", "Leak Rate Spec:",
    "Test Instrument Details", "Serial No   :", "Certificate No:  ", "Description :   ",
    // 130
    "Date of Issue :", "Range       :", "Accuracy(% FS):", "Standard Instrument Details", "Results:", "Instrument",
    "Applied", "Error", "Start", "End",
    // 140
    "Change ", "Date        :", "Pressure    :", "LeakRate    :", "Pass/Fail   :", "Reading", "Pressure", "(%FS)",
    "Signature:", "( * Outside Accuracy Statement )",
    // 150
    "Calibrated By : ", "Save cert", "No stored or live data ", "Live Data ", "Log/leak start",
    "Cannot start because unit not calibrated/no module", "Pro not set up for leak start", "FAILED", "PASSED",
    "Name of file to view",
    // 160
    "Name of file to log into", "File ext.", "must be .imp or .log", "Cannot open file ", "Leak Cert",
    "No leak data found", "Save cert", "Name of file to save Cert data ", "File already exists. Overwrite Y/N?",
    "Overwrite Y/N ?",
    // 170
    "OpenFile", "Save File", "Save", "Cert file saved", "Print Cert file", "Print", "Yes / No?", "Print File",
    "not printed", "Certificate printed",
    // 180
    "Cal Points", "No calibration points entered.", "Maximum total number of points allowed is 22",
    "transmitter range", "Please enter valid transmitter full range", "Instrument range",
    "Please enter valid instrument full range", "Full range", "Please Enter full range", "Cal points up",
    // 190
    "Must have more than one point", "Cal points down", "Cal vac. points up", "Cal vac. points down",
    "Excel conversion", "The software will write to a copy of the predefined file, morvetin.xlsx (a new workbook when there is none), and "
    "open it in Excel:",
    "It is up to the user to store this in the desired file, other than the default file.",
    "Please check path for excel ", "Please check for default file,morvetin.xls", "connect",
    // 200
    "Connection to Work Sheet failed.", "Calibrator S/No:", "Pressure Mod. S/No:", "Start Time / Date :",
    "End Time / Date :", "Time", "Word Doc", "File saved with .doc extension", "Excel/Word conversion", "File empty",
    // 210
    "File Convert", "Morvetin file name to convert", "File conversion request cancelled", "Path for Excel",
    "Excel path", "Path for Word", "Word path", "Name of file to save cert data ", "Limit", "Header Offset",
    // 220
    "Offset has been updated", "Calibration points", "Too many points", "Cal.Procedure", "No file name",
    "Name of file to save into ", "Cal. procedure  file", "Cal procedure  OpenFile", "Cal file saved ", "Download ",
    // 230
    "Download Cal procedure", "Dir full Aborting download", "Aborting download", "Duplicate name aborting download",
    "No space aborting download", "Unknown response", "Failed on downloading recs", "Download Calibration Procedure",
    "All done", "Name of file to Edit",
    // 240
    "Download Language", "Communication failure ", "Downloaded", "Language to download", "Open English",
    "Not Found ", "File Empty ", "Language to Modify", "MONITOR", "CONTROL",
    // 250
    "IPM", "EPM", "Temp", "deg.C", "    ", "  % ", "NOT CALIBRATED", "** NO MOD", " * OVERLOAD *", " ** WARNING",
    // 260
    "OUTSIDE LIMITS", " * OVERSCALE * ", "event", "File:  Export", " DISPLAY HOLD ", " BATTERY LOW",
    " ** NO MODULE **", "Leak", "", "",
    // 270
    "Switch", "                        Certificate Of Calibration\n\n\n", "   Test Instrument Details\n",
    "\n   Serial No   :", " Certificate No    :", "\n   Description :", " Date of Issue     :",
    " Accuracy(% FS)    :", "\n\n   Standard Instrument Details\n", "\n   Range       :",
    // 280
    "\n   Results:     \n", "       Instrument      Applied     Instrument       Error  \n",
    "        Reading       Pressure        Error         (%FS)  \n", "\n   Calibrated By  : ", "   Signature:   \n ",
    "\n   ( * Outside Accuracy Statement )     ", " Leak Rate Spec :",
    "                   Start           End         Change            \n", "\n\n    Time &      :",
    "\n\n    Date        :",
    // 290
    "\n\n    Pressure    :", "\n\n    LeakRate    :", "\n\n    Pass/Fail   :", "Filename       : ",
    "Serial No      : ", "Description    : ", "Type           : ", "Set text       : ", "Range          : ",
    "Accuracy (%FS) : ",
    // 300
    "No of CalPoints: ", "Indicator        ", "Transmitter\t  ", "File: Import", "Pro not setup for import ",
    "Log:  Import", "*OPEN*", "*CLOSED*", "File was not created on Morvetin", "Release Pressure ",
    // 310
    "Too Large ", "Put full Load On", "Absolute Zero", "Reset Zero\t", "This will reset the zero permentaly",
    "Cannot do", "Unknown Response", "Low Alarm Limit", "High Alarm Limit", "Alarm Set",
    // 320
    "Setting Resolution", "New configuration", "Greater than 5%(FS)", "Absolute Span", "Press EVENT button to log",
    "Instrument Identification", "Incorrect  Instrument", "Read File", "Can't Open File", "Serial Number not found",
    // 330
    "Communication failure", "Online ", "Lower alarm equal or greater than high Alarm limit",
    "Lower limit less than lower range ", "high limit less than lower range", "Invalid", "User-defined Unit 1",
    "User-defined Unit 2", "Sorry, unit text already used", "Connecting..",
    // 340
    "Connected to Remote Modem", "Carrier not detected", "Modem dial up command", "An error has occurred",
    "No Dial Tone Found", "Line is Busy", "No Answer", "Modem", "Disconnected From Line", "Modem Not Found",
    // 350
    "Modem Found And Settings Updated", "Please wait...\n Updating Modem", "\n\n    Altitude    :",
    "\n\n    Velocity    :", "Altitude:", "Velocity:",
    "        Reading       Altitude        Error         (%FS)  \n",
    "        Reading       Velocity        Error         (%FS)  \n", "Applied Pressure", "Applied Velocity",
    // 360
    "Applied Altitude", "Calibration Mode Set Span", "Failed to get out of cal mode", "Tare",
    "Do three point Zero and Span", "Unit has gone Offline", "Not displaying Pressure",
    "Required number of records not done\nSave those done ?", "Please Check RS232 Connection",
    "\n\n   Document created using software Morvetin Version: ",
    // 370
    "Communication failure Please press 'START' to restart or 'Exit'",
}};

// Laid over a copy of the English messages to give row 1. Its 19 items leave 352 of the 371
// messages in the English wording. Some change the product name, as 41 and 85 do; others touch
// only punctuation or spacing, so 46 lacks the question mark and 106 the colon and blank of the
// English text. Message 23 ends in "Ver." without a number, where the English text includes one.
// None of the indices is among those that the program compares with the instrument's display; keep
// it so when adding items, or row 1 would no longer recognise that reading.
constexpr Replacement kTqcMessageWording[] = {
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

// Messages 281 and 282 are two lines of one table heading and have to be read together: the upper
// line ends two of its words with a hyphen and the lower line completes them, which is why the
// lower words begin with small letters. Messages 356 and 357 are the lower line for altitude and
// velocity. Their blanks make up for the length of the word in the middle: the word for altitude
// has one letter fewer than "Druck" and one blank more after it, so the next column starts at the
// same place. Count the blanks again after changing a word. This row also fills the end of the
// Italian one.
constexpr MessageRow kGermanMessages = {{
    // 0
    "", "", "N.N.", "Pro Zertifikat-Nr.", "Anzeigemodus", "Einstellmodus", "RS232-Status",
    "Bitte RS232-Status auf OFF stellen", "RS232-Komm.", "Keine Kommunikation",
    // 10
    "PC/Pro Kommunikation best\xE4tigt.", "Ger\xE4tekonfig.", "Ger\xE4t nicht kalibriert", "Niedrig", "Normal",
    "Hoch", "Ein", "Aus", "Absolut", "Englisch",
    // 20
    "Andere", "Pro Konfiguration", "Pro nicht ONLINE", "Morvetin Monitor/Control Software Ver2.00c", "", "", "",
    "Dateierweiterung", "Muss .imp, .log  oder .mon sein", "Gr\xF6" "\xDF" "e nicht ermittelbar",
    // 30
    "Keine Datens\xE4tze gefunden", "Vorgang wird abgebrochen", "Dateifehler", "Ung\xFCltige Dateierweiterung",
    "Aufzeichnung l\xE4uft bereits", "Aufzeichnung", "Datensatzdatei", "Datens\xE4tze speichern",
    "Importanforderung", "Datens\xE4tze empfangen.  Speichern? ",
    // 40
    "Export", "Pro nicht f\xFCr Export eingerichtet", "Datei importieren", "Vorgang abgebrochen",
    "Anzeige: Datei speichern", "Datei existiert bereits.  \xDC" "berschreiben J/N?", "\xDC" "berschreiben J/N?",
    "Anzeige: Datei \xF6" "ffnen", "Fehler beim \xD6" "ffnen der Datei", "Datei speichern",
    // 50
    "Datei gespeichert", "Anforderung Anzeigemodus", "Anzeige grafisch", "Anzeige Text", "Leckanforderung",
    "Leckdauer nicht eingestellt", "Bitte Zeit einstellen ", "Bitte Zeitintervall auf 2 Sekunden oder mehr setzen",
    "Zeitintervall ist gr\xF6" "\xDF" "er als die Leckdauer ", "Bitte \xE4ndern",
    // 60
    "Sekunden", "Minuten", "Stunden", "Tage", "Aufzeichnungs-/Leckdatei", "Leck: Datei \xF6" "ffnen", "Import",
    "Fertig", "Anzahl empfangener Datens\xE4tze", "Datei aktualisiert",
    // 70
    "Datei wird importiert", "Fehler beim Import, bitte erneut versuchen", "Empfangenes Paket",
    "Au\xDF" "erhalb der Reihenfolge", "Ereignis aufzeichnen", "START, dann EREIGNIS zum Aufzeichnen dr\xFC" "cken",
    "Ereignis", "Aufzeichnung beendet, Datei gespeichert", "Log-Anforderung", "Bitte Pro Log-STATUS auf OFF stellen",
    // 80
    "Zeitaufzeichnung", "RS232-Status auf ON stellen", "zeitgesteuert", "per Taste", "Aufzeichnungsstart",
    "Pro nicht bereit zur Aufzeichnung", "START dr\xFC" "cken, um die Aufzeichnung zu starten",
    "Aufzeichnung ausgeschaltet", "Datens\xE4tze empfangen.  Speichern?", "Lecktest",
    // 90
    "Ger\xE4t in zeitgesteuerten Modus setzen", " Pro nicht f\xFCr Leckstart eingestellt ", "Anzahl Datens\xE4tze",
    "Maximal 86400 Datens\xE4tze erlaubt", "Aufzeichnungsdatei", "RS232-Meldung", "Keine Fehler",
    "Ung\xFCltige Portnummer", "Kein Port ge\xF6" "ffnet", "Zeit\xFC" "berschreitung",
    // 100
    "Datei l\xF6schen", "Name der zu l\xF6schenden Datei", "Sind Sie sicher J/N", "Nicht gel\xF6scht", "Datei",
    "Startzeit    : ", "Endzeit      : ", "Druckanforderung", "Name der zu druckenden Datei", "Datei nicht gedruckt",
    // 110
    "Passwort Zertifikat / Kal.-Verfahren", "ZUGRIFF VERWEIGERT Falsches Passwort", "Passwort \xE4ndern",
    "Falsches Passwort eingegeben", "Passwort aktualisiert", "Passworteingabe", "Passwort NICHT aktualisiert",
    "Zertifikatsdatei l\xF6schen", "Muss Erweiterung .cer haben", "Sind Sie sicher ?",
    // 120
    "Datei nicht gel\xF6scht", "Kal./Leck-Zertifikat", "Normal oder Leck", "NORMAL", "LECK", "Leckrate Vorgabe:",
    "Angaben Pr\xFC" "fling", "Serien-Nr.  :", "Zertifikat-Nr.:  ", "Beschreibung:   ",
    // 130
    "Ausgestellt am:", "Bereich     :", "Genauigk.(%FS):", "Angaben Normalger\xE4t", "Ergebnisse:", "Ger\xE4t",
    "Angelegt", "Fehler", "Start", "Ende",
    // 140
    "\xC4nderung ", "Datum       :", "Druck       :", "Leckrate    :", "Ergebnis    :", "Anzeige", "Druck", "(%FS)",
    "Unterschrift:", "( * au\xDF" "erhalb der Genauigkeit )",
    // 150
    "Kalibriert von : ", "Zert. speichern", "Keine gespeicherten oder Live-Daten ", "Live-Daten ",
    "Start Aufzeichnung/Leck", "Start nicht m\xF6glich: Ger\xE4t nicht kalibriert/kein Modul",
    "Pro nicht f\xFCr Leckstart eingerichtet", "NICHT BESTANDEN", "BESTANDEN", "Name der anzuzeigenden Datei",
    // 160
    "Name der Aufzeichnungsdatei", "Dateierw.", "muss .imp oder .log sein", "Datei nicht zu \xF6" "ffnen ",
    "Leck-Zert.", "Keine Leckdaten gefunden", "Zert. speichern", "Datei f\xFCr Zertifikatsdaten ",
    "Datei existiert bereits. \xDC" "berschreiben J/N?", "\xDC" "berschreiben J/N ?",
    // 170
    "Datei \xF6" "ffnen", "Datei speichern", "Speichern", "Zert.-Datei gespeichert", "Zert.-Datei drucken",
    "Drucken", "Ja / Nein?", "Datei drucken", "nicht gedruckt", "Zertifikat gedruckt",
    // 180
    "Kal.-Punkte", "Keine Kalibrierpunkte eingegeben.", "Maximal 22 Punkte insgesamt erlaubt", "Transmitterbereich",
    "Bitte g\xFCltigen Transmitter-Endwert eingeben", "Ger\xE4tebereich",
    "Bitte g\xFCltigen Ger\xE4te-Endwert eingeben", "Endwert", "Bitte Endwert eingeben", "Kal.-Punkte auf",
    // 190
    "Mehr als ein Punkt erforderlich", "Kal.-Punkte ab", "Kal. Vak.-Punkte auf", "Kal. Vak.-Punkte ab",
    "Excel-Konvertierung", "Die Software schreibt in eine Kopie der vordefinierten Datei morvetin.xlsx (eine neue Arbeitsmappe, wenn es "
    "keine gibt) und \xF6" "ffnet sie in Excel:",
    "Der Benutzer muss die Daten selbst in einer anderen als der Standarddatei speichern.",
    "Bitte Excel-Pfad pr\xFC" "fen ", "Bitte Standarddatei morvetin.xls pr\xFC" "fen", "verbinden",
    // 200
    "Verbindung zum Arbeitsblatt fehlgeschlagen.", "Kalibrator Ser.-Nr.:", "Druckmodul Ser.-Nr.:",
    "Startzeit / Datum :", "Endzeit / Datum :", "Zeit", "Word-Dokument", "Datei mit Erweiterung .doc gespeichert",
    "Excel/Word-Konvertierung", "Datei leer",
    // 210
    "Datei konvertieren", "Zu konvertierende Morvetin-Datei", "Dateikonvertierung abgebrochen", "Pfad f\xFCr Excel",
    "Excel-Pfad", "Pfad f\xFCr Word", "Word-Pfad", "Datei f\xFCr Zertifikatsdaten ", "Grenze", "Kopfzeilen-Versatz",
    // 220
    "Versatz wurde aktualisiert", "Kalibrierpunkte", "Zu viele Punkte", "Kal.-Verfahren", "Kein Dateiname",
    "Name der Zieldatei ", "Kal.-Verfahren Datei", "Kal.-Verfahren Datei \xF6" "ffnen", "Kal.-Datei gespeichert ",
    "\xDC" "bertragung ",
    // 230
    "Kal.-Verfahren \xFC" "bertragen", "Verzeichnis voll, \xDC" "bertragung abgebrochen",
    "\xDC" "bertragung wird abgebrochen", "Name doppelt, \xDC" "bertragung abgebrochen",
    "Kein Platz, \xDC" "bertragung abgebrochen", "Unbekannte Antwort", "Fehler beim \xDC" "bertragen der S\xE4tze",
    "Kalibrierverfahren \xFC" "bertragen", "Alles erledigt", "Name der zu bearbeitenden Datei",
    // 240
    "Sprache \xFC" "bertragen", "Kommunikationsfehler ", "\xDC" "bertragen", "Zu \xFC" "bertragende Sprache",
    "Englisch \xF6" "ffnen", "Nicht gefunden ", "Datei leer ", "Zu \xE4ndernde Sprache", "ANZEIGEN", "EINSTELLEN",
    // 250
    "IPM", "EPM", "Temp", "deg.C", "    ", "  % ", "NOT CALIBRATED", "** NO MOD", " * OVERLOAD *", " ** WARNING",
    // 260
    "OUTSIDE LIMITS", " * OVERSCALE * ", "event", "File:  Export", " DISPLAY HOLD ", " BATTERY LOW",
    " ** NO MODULE **", "Leak", "", "",
    // 270
    "Switch", "                        Kalibrierschein\n\n\n", "   Angaben Pr\xFC" "fling\n", "\n   Serien-Nr.  :",
    " Zertifikat-Nr.    :", "\n   Beschreibung:", " Ausgestellt am    :", " Genauigkeit(% FS) :",
    "\n\n   Angaben Normalger\xE4t\n", "\n   Bereich     :",
    // 280
    "\n   Ergebnisse:     \n", "       Ger\xE4te-         Vorgabe       Ger\xE4te-       Fehler  \n",
    "        anzeige         Druck        fehler         (%FS)  \n", "\n   Kalibriert von : ",
    "   Unterschrift:   \n ", "\n   ( * au\xDF" "erhalb der Genauigkeit )     ", " Leckrate Vorgabe :",
    "                   Start           Ende      \xC4nderung            \n", "\n\n    Zeit &      :",
    "\n\n    Datum       :",
    // 290
    "\n\n    Druck       :", "\n\n    Leckrate    :", "\n\n    Ergebnis    :", "Dateiname      : ",
    "Serien-Nr.     : ", "Beschreibung   : ", "Typ            : ", "Text festlegen : ", "Bereich        : ",
    "Genauigk.(%FS) : ",
    // 300
    "Anz. Kal.-Pkte.: ", "Anzeiger         ", "Transmitter\t  ", "File: Import",
    "Pro nicht f\xFCr Import eingerichtet ", "Log:  Import", "*OPEN*", "*CLOSED*",
    "Datei wurde nicht mit Morvetin erstellt", "Druck ablassen ",
    // 310
    "Zu gro\xDF ", "Volllast aufbringen", "Absolut-Null", "Null zur\xFC" "cksetzen\t",
    "Damit wird der Nullpunkt dauerhaft zur\xFC" "ckgesetzt", "Nicht m\xF6glich", "Unbekannte Antwort",
    "Untere Alarmgrenze", "Obere Alarmgrenze", "Alarm eingestellt",
    // 320
    "Aufl\xF6sung einstellen", "Neue Konfiguration", "Gr\xF6" "\xDF" "er als 5%(FS)", "Absolut-Spanne",
    "Zum Aufzeichnen EREIGNIS dr\xFC" "cken", "Ger\xE4tekennung", "Falsches Ger\xE4t", "Datei lesen",
    "Datei nicht zu \xF6" "ffnen", "Seriennummer nicht gefunden",
    // 330
    "Kommunikationsfehler", "Online ", "Untere Alarmgrenze gleich oder gr\xF6" "\xDF" "er als obere",
    "Untere Grenze kleiner als Bereichsanfang ", "Obere Grenze kleiner als Bereichsanfang", "Ung\xFCltig",
    "Benutzereinheit 1", "Benutzereinheit 2", "Einheitentext bereits verwendet", "Verbinde..",
    // 340
    "Mit Gegenmodem verbunden", "Kein Tr\xE4ger erkannt", "Modem-W\xE4hlbefehl", "Ein Fehler ist aufgetreten",
    "Kein W\xE4hlton", "Leitung besetzt", "Keine Antwort", "Modem", "Von der Leitung getrennt",
    "Modem nicht gefunden",
    // 350
    "Modem gefunden, Einstellungen aktualisiert", "Bitte warten...\n Modem wird aktualisiert",
    "\n\n    H\xF6he        :", "\n\n    Geschw.     :", "H\xF6he:", "Geschwindigkeit:",
    "        anzeige         H\xF6he         fehler         (%FS)  \n",
    "        anzeige        Geschw.       fehler         (%FS)  \n", "Angelegter Druck", "Angelegte Geschw.",
    // 360
    "Angelegte H\xF6he", "Kalibriermodus Spanne setzen", "Kalibriermodus nicht verlassen", "Tara",
    "Dreipunkt-Null und -Spanne ausf\xFChren", "Ger\xE4t ist offline", "Keine Druckanzeige",
    "Gew\xFCnschte Anzahl Datens\xE4tze nicht erreicht\nVorhandene speichern ?",
    "Bitte RS232-Verbindung pr\xFC" "fen", "\n\n   Dokument erstellt mit Software Morvetin Version: ",
    // 370
    "Kommunikationsfehler. Bitte 'START' zum Neustart oder 'ENDE' dr\xFC" "cken",
}};

// Messages 293 to 300 are labels padded with blanks to 17 characters, the colon and the blank
// after it included, so that values printed behind them start in one column. "Nom du fichier" has
// 14 characters and takes one blank before the colon, the label at 298 has a word of 7 and takes
// eight. The count holds in bytes as well, since an accented letter is one byte in Windows-1252;
// in UTF-8 it would be two, and padding by bytes would go wrong. Messages 288 to 292, 352 and 353
// are aligned likewise, with 12 characters between the indent and the colon.
constexpr MessageRow kFrenchMessages = {{
    // 0
    "", "", "Anonyme", "N\xB0 certificat Pro", "Mode visualisation", "Mode contr\xF4le", "\xC9tat RS232",
    "Mettez l'\xE9tat RS232 sur OFF", "Comm. RS232", "Pas de communication",
    // 10
    "Communication PC/Pro valid\xE9" "e.", "Config. unit\xE9", "Unit\xE9 non \xE9talonn\xE9" "e", "Basse", "Normal",
    "Haute", "Actif", "Inactif", "Absolu", "Anglais",
    // 20
    "Autre", "Configuration Pro", "Unite non activ\xE9" "e", "Morvetin Monitor/Control Software Ver2.00c", "", "",
    "", "Extension de fichier", "Doit \xEAtre .imp, .log  ou .mon", "Taille introuvable",
    // 30
    "Aucun enregistrement trouv\xE9", "Abandon de l'op\xE9ration", "Erreur fichier",
    "Extension de fichier non valide", "Enregistrement d\xE9j\xE0 en cours", "Enregistrement", "Fichier d'enreg.",
    "Sauver enregistrements", "Demande d'import", "Enregistrements re\xE7us.  Sauver? ",
    // 40
    "Export", "Pro non r\xE9gl\xE9 pour l'export", "Importer fichier", "Op\xE9ration abandonn\xE9" "e",
    "Visualisation: sauver fichier", "Le fichier existe d\xE9j\xE0.  \xC9" "craser O/N?", "\xC9" "craser O/N?",
    "Visualisation: ouvrir fichier", "Erreur d'ouverture du fichier", "Sauvegarde fichier",
    // 50
    "Fichier sauvegard\xE9", "Demande mode visualisation", "Visualisation graphique", "Visualisation texte",
    "Demande de test d'\xE9tanch\xE9it\xE9", "Dur\xE9" "e de fuite non r\xE9gl\xE9" "e", "Veuillez r\xE9gler le temps ",
    "R\xE9glez l'intervalle \xE0 2 secondes ou plus", "L'intervalle d\xE9passe la dur\xE9" "e de fuite ",
    "Veuillez modifier",
    // 60
    "Secondes", "Minutes", "Heures", "Jours", "Fichier enreg./fuite", "Fuite: ouvrir fichier", "Import",
    "Termin\xE9", "Nb d'enreg. re\xE7us", "Fichier mis \xE0 jour",
    // 70
    "Importation du fichier", "Erreur d'importation, veuillez r\xE9" "essayer", "Paquet re\xE7u", "Hors s\xE9quence",
    "Enreg. \xE9v\xE9nement", "Appuyez sur D\xC9PART puis \xC9V\xC9NEMENT", "\xC9v\xE9nement",
    "Enregistrement termin\xE9, fichier sauvegard\xE9", "Demande d'enreg.", "Mettez le STATUT log du Pro sur OFF",
    // 80
    "Enregistrement temporis\xE9", "Mettez l'\xE9tat RS232 sur ON", "temporis\xE9", "manuel", "D\xE9" "but enreg.",
    "Pro non pr\xEAt pour l'enregistrement", "Appuyez sur D\xC9PART pour enregistrer",
    "enregistrement d\xE9sactiv\xE9", "Enregistrements re\xE7us.  Sauver?", "Test de fuite",
    // 90
    "Mettez l'unit\xE9 en mode temporis\xE9", " Pro non r\xE9gl\xE9 pour d\xE9" "but de fuite ", "Nombre d'enreg.",
    "Max. 86400 enregistrements autoris\xE9s", "Fichier d'enreg.", "Message RS232", "Aucune erreur",
    "Num\xE9ro de port non valide", "Aucun port ouvert", "Erreur de d\xE9lai",
    // 100
    "Supprimer fichier", "Nom du fichier \xE0 supprimer", "\xCAtes-vous s\xFBr O/N", "Non supprim\xE9", "Fichier",
    "Heure d\xE9" "but  : ", "Heure fin    : ", "Demande d'impression", "Nom du fichier \xE0 imprimer",
    "Fichier non imprim\xE9",
    // 110
    "Mot de passe certificat / proc\xE9" "dure", "ACC\xC8S REFUS\xC9 Mot de passe incorrect", "Changer mot de passe",
    "Mot de passe incorrect", "Mot de passe mis \xE0 jour", "Saisie mot de passe", "Mot de passe NON mis \xE0 jour",
    "Supprimer fichier certificat", "Extension .cer obligatoire", "\xCAtes-vous s\xFBr ?",
    // 120
    "Fichier non supprim\xE9", "Certificat \xE9tal./fuite", "Normal ou fuite", "NORMAL", "FUITE",
    "Taux fuite sp\xE9" "c.:", "D\xE9tails instrument test\xE9", "N\xB0 de s\xE9rie :", "N\xB0 certificat :  ",
    "Description :   ",
    // 130
    "Date \xE9mission :", "\xC9tendue     :", "Pr\xE9" "cision(%FS):", "D\xE9tails instrument \xE9talon",
    "R\xE9sultats:", "Instrument", "Appliqu\xE9" "e", "Erreur", "Start", "Fin",
    // 140
    "Variation ", "Date        :", "Pression    :", "Taux fuite  :", "R\xE9sultat    :", "Lecture", "Pression",
    "(%FS)", "Signature:", "( * hors pr\xE9" "cision sp\xE9" "cifi\xE9" "e )",
    // 150
    "\xC9talonn\xE9 par : ", "Sauver cert.", "Aucune donn\xE9" "e stock\xE9" "e ou directe ",
    "Donn\xE9" "es directes ", "D\xE9" "but enreg./fuite",
    "D\xE9marrage impossible: unit\xE9 non \xE9talonn\xE9" "e/sans module",
    "Pro non r\xE9gl\xE9 pour d\xE9" "but de fuite", "\xC9" "CHEC", "R\xC9USSI", "Nom du fichier \xE0 afficher",
    // 160
    "Nom du fichier d'enregistrement", "Ext. fichier", "doit \xEAtre .imp ou .log",
    "Impossible d'ouvrir le fichier ", "Cert. fuite", "Aucune donn\xE9" "e de fuite", "Sauver cert.",
    "Fichier pour donn\xE9" "es du cert. ", "Le fichier existe d\xE9j\xE0. \xC9" "craser O/N?",
    "\xC9" "craser O/N ?",
    // 170
    "Ouvrir fichier", "Sauver fichier", "Sauver", "Fichier cert. sauvegard\xE9", "Imprimer fichier cert.",
    "Imprimer", "Oui / Non ?", "Imprimer fichier", "non imprim\xE9", "Certificat imprim\xE9",
    // 180
    "Points \xE9tal.", "Aucun point d'\xE9talonnage saisi.", "22 points au maximum autoris\xE9s",
    "\xE9tendue transmetteur", "Saisissez une pleine \xE9" "chelle valide du transmetteur", "\xE9tendue instrument",
    "Saisissez une pleine \xE9" "chelle valide de l'instrument", "Pleine \xE9" "chelle",
    "Saisissez la pleine \xE9" "chelle", "Points \xE9tal. mont\xE9" "e",
    // 190
    "Il faut plus d'un point", "Points \xE9tal. descente", "Points \xE9tal. vide mont\xE9" "e",
    "Points \xE9tal. vide descente", "Conversion Excel",
    "Le logiciel va \xE9" "crire dans une copie du fichier pr\xE9" "d\xE9" "fini morvetin.xlsx (un nouveau classeur "
    "s'il n'existe pas) et l'ouvrir dans Excel :",
    "L'utilisateur doit l'enregistrer dans le fichier voulu, autre que celui par d\xE9" "faut.",
    "V\xE9rifiez le chemin d'Excel ", "V\xE9rifiez le fichier par d\xE9" "faut, morvetin.xls", "connexion",
    // 200
    "\xC9" "chec de connexion \xE0 la feuille de calcul.", "N\xB0 s\xE9rie calibrateur:",
    "N\xB0 s\xE9rie module pr.:", "Heure / date d\xE9" "but :", "Heure / date fin :", "Heure", "Document Word",
    "Fichier sauvegard\xE9 avec l'extension .doc", "Conversion Excel/Word", "Fichier vide",
    // 210
    "Conversion fichier", "Fichier Morvetin \xE0 convertir", "Conversion de fichier annul\xE9" "e", "Chemin d'Excel",
    "Chemin Excel", "Chemin de Word", "Chemin Word", "Fichier pour donn\xE9" "es du cert. ", "Limite",
    "D\xE9" "calage en-t\xEAte",
    // 220
    "D\xE9" "calage mis \xE0 jour", "Points d'\xE9talonnage", "Trop de points", "Proc\xE9" "dure \xE9tal.",
    "Pas de nom de fichier", "Nom du fichier de destination ", "Fichier proc\xE9" "dure \xE9tal.",
    "Proc\xE9" "dure \xE9tal.: ouvrir fichier", "Fichier \xE9tal. sauvegard\xE9 ", "T\xE9l\xE9" "chargement ",
    // 230
    "T\xE9l\xE9" "charger proc\xE9" "dure \xE9tal.", "R\xE9pertoire plein, abandon du transfert",
    "Abandon du transfert", "Nom en double, abandon du transfert", "Pas d'espace, abandon du transfert",
    "R\xE9ponse inconnue", "\xC9" "chec du transfert des enreg.",
    "T\xE9l\xE9" "charger proc\xE9" "dure d'\xE9talonnage", "Termin\xE9", "Nom du fichier \xE0 modifier",
    // 240
    "T\xE9l\xE9" "charger langue", "\xC9" "chec de communication ", "T\xE9l\xE9" "charg\xE9",
    "Langue \xE0 t\xE9l\xE9" "charger", "Ouvrir anglais", "Introuvable ", "Fichier vide ", "Langue \xE0 modifier",
    "visualiser", "Contr\xF4ler",
    // 250
    "IPM", "EPM", "Temp", "deg.C", "    ", "  % ", "NOT CALIBRATED", "** NO MOD", " * OVERLOAD *", " ** WARNING",
    // 260
    "OUTSIDE LIMITS", " * OVERSCALE * ", "event", "File:  Export", " DISPLAY HOLD ", " BATTERY LOW",
    " ** NO MODULE **", "Leak", "", "",
    // 270
    "Switch", "                        Certificat d'\xE9talonnage\n\n\n", "   D\xE9tails instrument test\xE9\n",
    "\n   N\xB0 de s\xE9rie :", " N\xB0 certificat     :", "\n   Description :", " Date d'\xE9mission   :",
    " Pr\xE9" "cision(% FS)   :", "\n\n   D\xE9tails instrument \xE9talon\n", "\n   \xC9tendue     :",
    // 280
    "\n   R\xE9sultats:     \n", "       Lecture        Appliqu\xE9" "e      Erreur        Erreur  \n",
    "        instrument    Pression     instrument       (%FS)  \n", "\n   \xC9talonn\xE9 par   : ",
    "   Signature:   \n ", "\n   ( * hors pr\xE9" "cision sp\xE9" "cifi\xE9" "e )     ", " Taux fuite sp\xE9" "c. :",
    "                   D\xE9" "but           Fin      Variation            \n", "\n\n    Heure &     :",
    "\n\n    Date        :",
    // 290
    "\n\n    Pression    :", "\n\n    Taux fuite  :", "\n\n    R\xE9sultat    :", "Nom du fichier : ",
    "N\xB0 de s\xE9rie    : ", "Description    : ", "Type           : ", "Texte d\xE9" "fini   : ",
    "\xC9tendue        : ", "Pr\xE9" "cision (%FS): ",
    // 300
    "Nb points \xE9tal.: ", "Indicateur       ", "Transmetteur\t  ", "File: Import",
    "Pro non r\xE9gl\xE9 pour l'import ", "Log:  Import", "*OPEN*", "*CLOSED*",
    "Fichier non cr\xE9" "\xE9 sur Morvetin", "Rel\xE2" "chez la pression ",
    // 310
    "Trop grand ", "Appliquez la pleine charge", "Z\xE9ro absolu", "RAZ du z\xE9ro\t",
    "Le z\xE9ro sera r\xE9initialis\xE9 d\xE9" "finitivement", "Impossible", "R\xE9ponse inconnue",
    "Seuil d'alarme bas", "Seuil d'alarme haut", "Alarme r\xE9gl\xE9" "e",
    // 320
    "R\xE9glage r\xE9solution", "Nouvelle configuration", "Sup\xE9rieur \xE0 5%(FS)", "\xC9" "chelle absolue",
    "Appuyez sur \xC9V\xC9NEMENT pour enregistrer", "Identification instrument", "Instrument incorrect",
    "Lire fichier", "Ouverture impossible", "Num\xE9ro de s\xE9rie introuvable",
    // 330
    "\xC9" "chec de communication", "En ligne ", "Alarme basse \xE9gale ou sup\xE9rieure \xE0 l'alarme haute",
    "Seuil bas inf\xE9rieur au d\xE9" "but d'\xE9tendue ", "Seuil haut inf\xE9rieur au d\xE9" "but d'\xE9tendue",
    "Non valide", "Unit\xE9 utilisateur 1", "Unit\xE9 utilisateur 2",
    "D\xE9sol\xE9, texte d'unit\xE9 d\xE9j\xE0 utilis\xE9", "Connexion..",
    // 340
    "Connect\xE9 au modem distant", "Porteuse non d\xE9tect\xE9" "e", "Commande de num\xE9rotation",
    "Une erreur est survenue", "Pas de tonalit\xE9", "Ligne occup\xE9" "e", "Pas de r\xE9ponse", "Modem",
    "D\xE9" "connect\xE9 de la ligne", "Modem introuvable",
    // 350
    "Modem trouv\xE9, r\xE9glages mis \xE0 jour", "Veuillez patienter...\n Mise \xE0 jour du modem",
    "\n\n    Altitude    :", "\n\n    Vitesse     :", "Altitude:", "Vitesse:",
    "        instrument    Altitude     instrument       (%FS)  \n",
    "        instrument     Vitesse     instrument       (%FS)  \n", "Pression appliqu\xE9" "e",
    "Vitesse appliqu\xE9" "e",
    // 360
    "Altitude appliqu\xE9" "e", "Mode \xE9tal.: r\xE9gler l'\xE9" "chelle", "Impossible de quitter le mode \xE9tal.",
    "Tare", "Faire z\xE9ro et \xE9" "chelle en trois points", "L'unit\xE9 est hors ligne",
    "Pression non affich\xE9" "e", "Nombre d'enreg. requis non atteint\nSauver ceux effectu\xE9s ?",
    "V\xE9rifiez la connexion RS232", "\n\n   Document cr\xE9" "\xE9 avec le logiciel Morvetin version: ",
    // 370
    "\xC9" "chec de communication. Appuyez sur 'D\xC9PART' pour relancer ou 'SORTIE'",
}};

// Limits are written into the sentences as plain digits: two seconds in 57, 86400 records in 93,
// 22 points in 182 and five percent in 322. Nothing ties them to the values that the program
// checks, so a changed limit means editing the message in each language row that has its own text.
// The percent signs are plain text too. Print messages such as 147, 255 or 322 as data and not as
// a printf format, where the %F in "(%FS)" would ask for a floating-point argument. Line breaks
// inside a message, as in 351 and 367, belong to it.
constexpr MessageRow kSpanishMessages = {{
    // 0
    "", "", "An\xF3nimo", "N\xBA certificado Pro", "Modo monitor", "Modo control", "Estado RS232",
    "Ponga el estado RS232 en OFF", "Com. RS232", "Sin comunicaci\xF3n",
    // 10
    "Comunicaci\xF3n PC/Pro validada.", "Config. unidad", "Unidad no calibrada", "Baja", "Normal", "Alta", "Activo",
    "Inactivo", "Absoluto", "Ingl\xE9s",
    // 20
    "Otro", "Configuraci\xF3n Pro", "Unidad no activa", "Morvetin Monitor/Control Software Ver2.00c", "", "", "",
    "Extensi\xF3n de archivo", "Debe ser .imp, .log  o .mon", "No se puede obtener el tama\xF1o",
    // 30
    "No se encontraron registros", "Cancelando la operaci\xF3n", "Error de archivo",
    "Extensi\xF3n de archivo no v\xE1lida", "Ya se est\xE1 registrando", "Registrando", "Archivo de registros",
    "Guardar registros", "Solicitud de importaci\xF3n", "Registros recibidos.  \xBFGuardar? ",
    // 40
    "Exportar", "Pro no preparado para exportar", "Importar archivo", "Operaci\xF3n abortada",
    "Monitor: guardar archivo", "El archivo ya existe.  \xBFSobrescribir S/N?", "\xBFSobrescribir S/N?",
    "Monitor: abrir archivo", "Error al abrir el archivo", "Guardar archivo",
    // 50
    "Archivo guardado", "Solicitud modo monitor", "Monitor gr\xE1" "fico", "Monitor texto",
    "Solicitud de prueba de fugas", "Duraci\xF3n de fuga no fijada", "Fije el tiempo ",
    "Fije el intervalo en 2 segundos o m\xE1s", "El intervalo supera la duraci\xF3n de fuga ", "Por favor, cambie",
    // 60
    "segundos", "minutos", "horas", "d\xED" "as", "Archivo registro/fuga", "Fuga: abrir archivo", "Importar",
    "Hecho", "N\xBA de registros recibidos", "Archivo actualizado",
    // 70
    "Importando archivo", "Error al importar, int\xE9ntelo de nuevo", "Paquete recibido", "Fuera de secuencia",
    "Registrar evento", "Pulse INICIO y luego EVENTO para registrar", "Evento",
    "Registro terminado y archivo guardado", "Solicitud de registro", "Ponga el ESTADO de registro del Pro en OFF",
    // 80
    "Registro temporizado", "Ponga el estado RS232 en ON", "temporizado", "manual", "Inicio registro",
    "Pro no preparado para registrar", "Pulse INICIO para empezar a registrar", "registro desactivado",
    "Registros recibidos.  \xBFGuardar?", "Prueba de fuga",
    // 90
    "Ponga la unidad en modo temporizado", " Pro no preparado para inicio de fuga ", "N\xBA de registros",
    "M\xE1ximo permitido: 86400 registros", "Archivo de registro", "Mensaje RS232", "Sin errores",
    "N\xFAmero de puerto no v\xE1lido", "Ning\xFAn puerto abierto", "Error de tiempo de espera",
    // 100
    "Borrar archivo", "Archivo a borrar", "\xBF" "Est\xE1 seguro? S/N", "No borrado", "Archivo", "Hora inicio  : ",
    "Hora fin     : ", "Solicitud de impresi\xF3n", "Archivo a imprimir", "Archivo no impreso",
    // 110
    "Contrase\xF1" "a certificado / procedimiento", "ACCESO DENEGADO Contrase\xF1" "a incorrecta",
    "Cambiar contrase\xF1" "a", "Contrase\xF1" "a incorrecta", "Contrase\xF1" "a actualizada",
    "Introducir contrase\xF1" "a", "Contrase\xF1" "a NO actualizada", "Borrar archivo de certificado",
    "Debe tener extensi\xF3n .cer", "\xBF" "Est\xE1 seguro ?",
    // 120
    "Archivo no borrado", "Certificado cal./fuga", "Normal o fuga", "NORMAL", "FUGA", "Tasa fuga espec.:",
    "Datos instrumento a prueba", "N\xBA de serie :", "N\xBA certificado:  ", "Descripci\xF3n :   ",
    // 130
    "Fecha emisi\xF3n :", "Rango       :", "Precisi\xF3n(%FS):", "Datos instrumento patr\xF3n", "Resultados:",
    "Instrumento", "Aplicada", "Error", "Start", "Fin",
    // 140
    "Cambio ", "Fecha       :", "Presi\xF3n     :", "Tasa fuga   :", "Resultado   :", "Lectura", "Presi\xF3n",
    "(%FS)", "Firma:", "( * fuera de precisi\xF3n )",
    // 150
    "Calibrado por : ", "Guardar cert.", "Sin datos guardados ni en vivo ", "Datos en vivo ", "Inicio registro/fuga",
    "No se puede iniciar: unidad no calibrada/sin m\xF3" "dulo", "Pro no preparado para inicio de fuga", "NO APTO",
    "APTO", "Archivo a visualizar",
    // 160
    "Archivo donde registrar", "Ext. archivo", "debe ser .imp o .log", "No se puede abrir el archivo ", "Cert. fuga",
    "No hay datos de fuga", "Guardar cert.", "Archivo para datos del cert. ",
    "El archivo ya existe. \xBFSobrescribir S/N?", "\xBFSobrescribir S/N ?",
    // 170
    "Abrir archivo", "Guardar archivo", "Guardar", "Archivo cert. guardado", "Imprimir archivo cert.", "Imprimir",
    "\xBFS\xED / No?", "Imprimir archivo", "no impreso", "Certificado impreso",
    // 180
    "Puntos cal.", "No se introdujeron puntos de calibraci\xF3n.", "Se permiten 22 puntos como m\xE1ximo",
    "rango del transmisor", "Introduzca un fondo de escala v\xE1lido del transmisor", "rango del instrumento",
    "Introduzca un fondo de escala v\xE1lido del instrumento", "Fondo de escala", "Introduzca el fondo de escala",
    "Puntos cal. subida",
    // 190
    "Debe haber m\xE1s de un punto", "Puntos cal. bajada", "Puntos cal. vac\xEDo subida",
    "Puntos cal. vac\xEDo bajada", "Conversi\xF3n a Excel",
    "El programa escribir\xE1 en una copia del archivo predefinido morvetin.xlsx (un libro nuevo si no existe) y la "
    "abrir\xE1 en Excel:",
    "El usuario debe guardarlo en el archivo deseado, distinto del predeterminado.", "Compruebe la ruta de Excel ",
    "Compruebe el archivo predeterminado, morvetin.xls", "conectar",
    // 200
    "Fall\xF3 la conexi\xF3n con la hoja de c\xE1lculo.", "N\xBA serie calibrador:",
    "N\xBA serie m\xF3" "d. presi\xF3n:", "Hora / fecha inicio :", "Hora / fecha fin :", "Hora", "Documento Word",
    "Archivo guardado con extensi\xF3n .doc", "Conversi\xF3n Excel/Word", "Archivo vac\xEDo",
    // 210
    "Convertir archivo", "Archivo Morvetin a convertir", "Conversi\xF3n de archivo cancelada", "Ruta de Excel",
    "Ruta Excel", "Ruta de Word", "Ruta Word", "Archivo para datos del cert. ", "L\xEDmite", "Desplaz. encabezado",
    // 220
    "Desplazamiento actualizado", "Puntos de calibraci\xF3n", "Demasiados puntos", "Proced. cal.",
    "Sin nombre de archivo", "Archivo de destino ", "Archivo proced. cal.", "Proced. cal.: abrir archivo",
    "Archivo cal. guardado ", "Descarga ",
    // 230
    "Descargar proced. cal.", "Directorio lleno, descarga abortada", "Abortando descarga",
    "Nombre duplicado, descarga abortada", "Sin espacio, descarga abortada", "Respuesta desconocida",
    "Fallo al descargar registros", "Descargar procedimiento de calibraci\xF3n", "Completado", "Archivo a editar",
    // 240
    "Descargar idioma", "Fallo de comunicaci\xF3n ", "Descargado", "Idioma a descargar", "Abrir ingl\xE9s",
    "No encontrado ", "Archivo vac\xEDo ", "Idioma a modificar", "Monitor", "Control",
    // 250
    "IPM", "EPM", "Temp", "deg.C", "    ", "  % ", "NOT CALIBRATED", "** NO MOD", " * OVERLOAD *", " ** WARNING",
    // 260
    "OUTSIDE LIMITS", " * OVERSCALE * ", "event", "File:  Export", " DISPLAY HOLD ", " BATTERY LOW",
    " ** NO MODULE **", "Leak", "", "",
    // 270
    "Switch", "                        Certificado de calibraci\xF3n\n\n\n", "   Datos instrumento a prueba\n",
    "\n   N\xBA de serie :", " N\xBA certificado    :", "\n   Descripci\xF3n :", " Fecha de emisi\xF3n  :",
    " Precisi\xF3n(% FS)   :", "\n\n   Datos instrumento patr\xF3n\n", "\n   Rango       :",
    // 280
    "\n   Resultados:     \n", "       Lectura        Aplicada        Error         Error  \n",
    "        instrumento    Presi\xF3n     instrumento      (%FS)  \n", "\n   Calibrado por  : ", "   Firma:   \n ",
    "\n   ( * fuera de precisi\xF3n )     ", " Tasa fuga espec. :",
    "                   Inicio          Fin         Cambio            \n", "\n\n    Hora &      :",
    "\n\n    Fecha       :",
    // 290
    "\n\n    Presi\xF3n     :", "\n\n    Tasa fuga   :", "\n\n    Resultado   :", "Archivo        : ",
    "N\xBA de serie    : ", "Descripci\xF3n    : ", "Tipo           : ", "Texto fijado   : ", "Rango          : ",
    "Precisi\xF3n (%FS): ",
    // 300
    "N\xBA puntos cal. : ", "Indicador        ", "Transmisor\t  ", "File: Import", "Pro no preparado para importar ",
    "Log:  Import", "*OPEN*", "*CLOSED*", "El archivo no se cre\xF3 en Morvetin", "Libere la presi\xF3n ",
    // 310
    "Demasiado grande ", "Aplique carga completa", "Cero absoluto", "Reiniciar cero\t",
    "Esto reiniciar\xE1 el cero de forma permanente", "No es posible", "Respuesta desconocida",
    "L\xEDmite alarma bajo", "L\xEDmite alarma alto", "Alarma fijada",
    // 320
    "Ajuste de resoluci\xF3n", "Nueva configuraci\xF3n", "Mayor que 5%(FS)", "Alcance absoluto",
    "Pulse EVENTO para registrar", "Identificaci\xF3n del instrumento", "Instrumento incorrecto", "Leer archivo",
    "No se puede abrir el archivo", "N\xFAmero de serie no encontrado",
    // 330
    "Fallo de comunicaci\xF3n", "En l\xEDnea ", "Alarma baja igual o mayor que el l\xEDmite alto",
    "L\xEDmite bajo menor que el rango inferior ", "L\xEDmite alto menor que el rango inferior", "No v\xE1lido",
    "Unidad de usuario 1", "Unidad de usuario 2", "Texto de unidad ya utilizado", "Conectando..",
    // 340
    "Conectado al m\xF3" "dem remoto", "Portadora no detectada", "Comando de marcaci\xF3n",
    "Se ha producido un error", "Sin tono de marcaci\xF3n", "L\xEDnea ocupada", "Sin respuesta", "M\xF3" "dem",
    "Desconectado de la l\xEDnea", "M\xF3" "dem no encontrado",
    // 350
    "M\xF3" "dem encontrado y ajustes actualizados", "Espere...\n Actualizando m\xF3" "dem", "\n\n    Altitud     :",
    "\n\n    Velocidad   :", "Altitud:", "Velocidad:",
    "        instrumento    Altitud     instrumento      (%FS)  \n",
    "        instrumento   Velocidad    instrumento      (%FS)  \n", "Presi\xF3n aplicada", "Velocidad aplicada",
    // 360
    "Altitud aplicada", "Modo calibraci\xF3n: fijar alcance", "No se pudo salir del modo cal.", "Tara",
    "Hacer cero y alcance en tres puntos", "La unidad est\xE1 fuera de l\xEDnea", "No se muestra presi\xF3n",
    "No se alcanz\xF3 el n\xFAmero de registros\n\xBFGuardar los realizados ?", "Compruebe la conexi\xF3n RS232",
    "\n\n   Documento creado con el software Morvetin versi\xF3n: ",
    // 370
    "Fallo de comunicaci\xF3n. Pulse 'INICIO' para reiniciar o 'SALIR'",
}};

// The number of messages, from 0 to 323, that the Italian list below supplies itself. Of the 371
// entries in a row 47 are left, and 5 of these have a replacement, so 42 come from German. To
// translate the next one, append it to the list and raise this number to 325; entry 324 is then no
// longer taken from German. If the number alone is raised, the new place holds a null and the
// build stops; if only the text is added, the list has more items than the array and does not
// compile either.
constexpr std::size_t kItalianOwnMessageCount = 324;

// The front part of row 5, put before the rest of the German row by followedBy. New texts can be
// added only at its end, one after the other, because position is the index; a single later
// message goes into the replacement list below. The messages that must keep their English wording
// all lie under 324, the highest being 307, so they have to be right in this list and the German
// row cannot supply them. Some differ just in blanks: 263 and 305 have two after the colon and 303
// has one, which a comparison of the whole text would notice.
constexpr std::array<const char*, kItalianOwnMessageCount> kItalianOwnMessages = {{
    // 0
    "", "", "Anonimo", "N. certificato Pro", "Modalit\xE1 monitor", "Modalit\xE1 controllo", "Stato RS232",
    "Impostare lo stato RS232 su OFF", "Com. RS232", "Nessuna comunicazione",
    // 10
    "Comunicazione PC/Pro convalidata.", "Config. unit\xE1", "Unit\xE1 non tarata", "Bassa", "Normale", "Alta",
    "Acceso", "Spento", "Assoluto", "Inglese",
    // 20
    "Altro", "Configurazione Pro", "Unit\xE1 non attiva", "Morvetin Monitor/Control Software Ver2.00c", "", "", "",
    "Estensione file", "Deve essere .imp, .log  o .mon", "Dimensione non leggibile",
    // 30
    "Nessun record trovato", "Interruzione operazione", "Errore file", "Estensione file non valida",
    "Registrazione gi\xE1 in corso", "Registrazione", "File record", "Salva record", "Richiesta importazione",
    "Record ricevuti.  Salvare? ",
    // 40
    "Esporta", "Pro non impostato per esportare", "Importa file", "Operazione interrotta", "Monitor: salva file",
    "Il file esiste gi\xE1.  Sovrascrivere S/N?", "Sovrascrivere S/N?", "Monitor: apri file", "Errore apertura file",
    "Salvataggio file",
    // 50
    "File salvato", "Richiesta modalit\xE1 monitor", "Monitor grafico", "Monitor testo", "Richiesta prova di tenuta",
    "Durata perdita non impostata", "Impostare il tempo ", "Impostare l'intervallo a 2 secondi o superiore",
    "L'intervallo supera la durata della perdita ", "Modificare",
    // 60
    "Secondi", "Minuti", "Ore", "Giorni", "File registro/perdita", "Perdita: apri file", "Importa", "Fatto",
    "N. record ricevuti", "File aggiornato",
    // 70
    "Importazione file", "Errore di importazione, riprovare", "Pacchetto ricevuto", "Fuori sequenza",
    "Registra evento", "Premere AVVIO e poi EVENTO per registrare", "Evento",
    "Registrazione completata e file salvato", "Richiesta registrazione", "Impostare lo STATO log del Pro su OFF",
    // 80
    "Registrazione temporizzata", "Impostare lo stato RS232 su ON", "temporizzato", "manuale", "Avvio registrazione",
    "Pro non pronto per la registrazione", "Premere AVVIO per iniziare la registrazione",
    "registrazione disattivata", "Record ricevuti.  Salvare?", "Prova perdita",
    // 90
    "Mettere l'unit\xE1 in modo temporizzato", " Pro non impostato per avvio perdita ", "Numero record",
    "Massimo consentito: 86400 record", "File di registro", "Messaggio RS232", "Nessun errore",
    "Numero porta non valido", "Nessuna porta aperta", "Errore di timeout",
    // 100
    "Elimina file", "Nome del file da eliminare", "Sicuro S/N", "Non eliminato", "File", "Ora inizio   : ",
    "Ora fine     : ", "Richiesta di stampa", "Nome del file da stampare", "File non stampato",
    // 110
    "Password certificato / procedura", "ACCESSO NEGATO Password errata", "Cambia password", "Password errata",
    "Password aggiornata", "Inserimento password", "Password NON aggiornata", "Elimina file certificato",
    "Deve avere estensione .cer", "Sicuro ?",
    // 120
    "File non eliminato", "Certificato tar./perdita", "Normale o perdita", "NORMALE", "PERDITA",
    "Tasso perdita spec.:", "Dati strumento in prova", "N. di serie :", "N. certificato:  ", "Descrizione :   ",
    // 130
    "Data emissione:", "Campo       :", "Precis. (% FS):", "Dati strumento campione", "Risultati:", "Strumento",
    "Applicata", "Errore", "Start", "Fine",
    // 140
    "Variazione ", "Data        :", "Pressione   :", "Tasso perd. :", "Esito       :", "Lettura", "Pressione",
    "(%FS)", "Firma:", "( * fuori precisione dichiarata )",
    // 150
    "Tarato da : ", "Salva cert.", "Nessun dato salvato o dal vivo ", "Dati in tempo reale ",
    "Avvio registro/perdita", "Impossibile avviare: unit\xE1 non tarata/senza modulo",
    "Pro non impostato per avvio perdita", "NON SUPERATO", "SUPERATO", "Nome del file da visualizzare",
    // 160
    "Nome del file di registrazione", "Est. file", "deve essere .imp o .log", "Impossibile aprire il file ",
    "Cert. perdita", "Nessun dato di perdita", "Salva cert.", "File per dati del certificato ",
    "Il file esiste gi\xE1. Sovrascrivere S/N?", "Sovrascrivere S/N ?",
    // 170
    "Apri file", "Salva file", "Salva", "File cert. salvato", "Stampa file cert.", "Stampa", "S\xED / No?",
    "Stampa file", "non stampato", "Certificato stampato",
    // 180
    "Punti tar.", "Nessun punto di taratura inserito.", "Sono ammessi al massimo 22 punti", "campo trasmettitore",
    "Inserire un fondo scala valido del trasmettitore", "campo strumento",
    "Inserire un fondo scala valido dello strumento", "Fondo scala", "Inserire il fondo scala", "Punti tar. salita",
    // 190
    "Servono almeno due punti", "Punti tar. discesa", "Punti tar. vuoto salita", "Punti tar. vuoto discesa",
    "Conversione Excel", "Il programma scriver\xE0 in una copia del file predefinito morvetin.xlsx (una nuova cartella di lavoro se non "
    "esiste) e la aprir\xE0 in Excel:",
    "Spetta all'utente salvarlo nel file desiderato, diverso da quello predefinito.",
    "Controllare il percorso di Excel ", "Controllare il file predefinito, morvetin.xls", "connetti",
    // 200
    "Connessione al foglio di lavoro non riuscita.", "N. serie calibratore:", "N. serie mod. press.:",
    "Ora / data inizio :", "Ora / data fine :", "Ora", "Documento Word", "File salvato con estensione .doc",
    "Conversione Excel/Word", "File vuoto",
    // 210
    "Conversione file", "File Morvetin da convertire", "Conversione file annullata", "Percorso di Excel",
    "Percorso Excel", "Percorso di Word", "Percorso Word", "File per dati del certificato ", "Limite",
    "Offset intestazione",
    // 220
    "Offset aggiornato", "Punti di taratura", "Troppi punti", "Procedura tar.", "Nessun nome file",
    "Nome del file di destinazione ", "File procedura tar.", "Procedura tar.: apri file", "File tar. salvato ",
    "Scaricamento ",
    // 230
    "Scarica procedura tar.", "Directory piena, scaricamento interrotto", "Interruzione scaricamento",
    "Nome duplicato, scaricamento interrotto", "Spazio esaurito, scaricamento interrotto", "Risposta sconosciuta",
    "Errore nello scaricamento record", "Scarica procedura di taratura", "Completato", "Nome del file da modificare",
    // 240
    "Scarica lingua", "Errore di comunicazione ", "Scaricato", "Lingua da scaricare", "Apri inglese", "Non trovato ",
    "File vuoto ", "Lingua da modificare", "MONITOR", "CONTROLLO",
    // 250
    "IPM", "EPM", "Temp", "deg.C", "    ", "  % ", "NOT CALIBRATED", "** NO MOD", " * OVERLOAD *", " ** WARNING",
    // 260
    "OUTSIDE LIMITS", " * OVERSCALE * ", "event", "File:  Export", " DISPLAY HOLD ", " BATTERY LOW",
    " ** NO MODULE **", "Leak", "", "",
    // 270
    "Switch", "                        Certificato di taratura\n\n\n", "   Dati strumento in prova\n",
    "\n   N. di serie :", " N. certificato    :", "\n   Descrizione :", " Data di emissione :",
    " Precisione(% FS)  :", "\n\n   Dati strumento campione\n", "\n   Campo       :",
    // 280
    "\n   Risultati:     \n", "       Lettura        Applicata      Errore        Errore  \n",
    "        strumento     Pressione     strumento       (%FS)  \n", "\n   Tarato da      : ", "   Firma:   \n ",
    "\n   ( * fuori precisione dichiarata )     ", " Tasso perdita spec. :",
    "                   Inizio          Fine    Variazione            \n", "\n\n    Ora &       :",
    "\n\n    Data        :",
    // 290
    "\n\n    Pressione   :", "\n\n    Tasso perd. :", "\n\n    Esito       :", "Nome file      : ",
    "N. di serie    : ", "Descrizione    : ", "Tipo           : ", "Testo impost.  : ", "Campo          : ",
    "Precis. (%FS)  : ",
    // 300
    "N. punti tar.  : ", "Indicatore       ", "Trasmettitore\t  ", "File: Import",
    "Pro non impostato per importare ", "Log:  Import", "*OPEN*", "*CLOSED*", "File non creato su Morvetin",
    "Scaricare la pressione ",
    // 310
    "Troppo grande ", "Applicare il fondo scala", "Zero assoluto", "Reimposta zero\t",
    "Lo zero verr\xE1 reimpostato in modo permanente", "Impossibile", "Risposta sconosciuta", "Limite allarme basso",
    "Limite allarme alto", "Allarme impostato",
    // 320
    "Impostazione risoluzione", "Nuova configurazione", "Maggiore di 5%(FS)", "Span assoluto",
}};

// Italian entries beyond the end of the list above, which cannot hold them without also filling
// the places from 324 up. Messages 356 and 357 belong to the same table as Italian message 282:
// each is its lower heading line for altitude or velocity. The German lines would put their
// columns under an Italian upper line. The blanks keep the third column where 282 has it:
// "Altitudine" is one letter longer than "Pressione" and has one blank fewer before it. If the
// list above ever grows past one of these indices, the text given here still wins, as it is
// applied last.
constexpr Replacement kItalianOwnLaterMessages[] = {
    {332, "Allarme basso uguale o maggiore del limite alto"},
    {333, "Lower Alarm limit less than lower range "},
    {334, "Higher Alarm limit less than lower range"},
    {356, "        strumento    Altitudine     strumento       (%FS)  \n"},
    {357, "        strumento     Velocit\xE1      strumento       (%FS)  \n"},
};

// ------------------------------------------------------------------ tables

constexpr std::array<CaptionRow, kLanguageCount> kCaptions = {
    kEnglishCaptions,
    withReplacements(kEnglishCaptions, kTqcCaptionWording),
    kGermanCaptions,
    kFrenchCaptions,
    kSpanishCaptions,
    kItalianCaptions,
};

// The position of a row is the language number that callers pass, and it has to be the same here
// as in the caption table; if rows were swapped in one of them, captions and messages would come
// from different languages. The Italian row is built from the inside out: followedBy first makes a
// full row of 371 entries, then the five replacements are applied to it. In the reverse order they
// would meet a list of 324 entries, and index 332 would lie outside it. The work is done during
// the build, so lookups are possible even before main starts.
constexpr std::array<MessageRow, kLanguageCount> kMessages = {
    kEnglishMessages,
    withReplacements(kEnglishMessages, kTqcMessageWording),
    kGermanMessages,
    kFrenchMessages,
    kSpanishMessages,
    withReplacements(followedBy(kItalianOwnMessages, kGermanMessages), kItalianOwnLaterMessages),
};

// Checks the finished rows, so it covers the derived TQC row as well as the typed ones. It proves
// that each place holds some text, not that it holds the right one: two captions in the wrong
// order pass, and so does a row that lacks one caption and has another one twice. A row with more
// captions than kCaptionCount never gets as far as this check, since the compiler refuses the
// surplus initialiser.
static_assert(allEntriesGiven(kCaptions), "a caption row lacks entries");
// For the Italian row this looks at the result of both steps, so a gap in its own 324 texts or in
// the five later ones is found although a German text once stood in that place. It cannot tell an
// entry left in German from a translated one. After adding a message to the other full rows,
// remember that the Italian row takes the German text at the new index without a word from the
// compiler.
static_assert(allEntriesGiven(kMessages), "a message row lacks entries");

// The common lookup behind captionText and messageText. The row length is deduced from the table
// that is passed, so each table is checked against its own size: index 365 is good for messages,
// which run to 370, and out of range for captions, which end at 359. The table is taken by
// reference and the pointer that comes back leads to a literal, so nothing is copied, the text
// stays valid for the whole run, and a caller must neither write to it nor free it.
template <std::size_t N>
const char* entryOf(const std::array<std::array<const char*, N>, kLanguageCount>& table, int language,
                    int index) {
    // Both numbers are checked on both sides while they are still signed. Converted first, -1
    // would become a huge unsigned value and the tests for less than zero could not see it. The
    // row length is brought to int for the same reason: comparing an int with an unsigned size
    // would convert the int. For messages the last good pair is language 5 with index 370;
    // language 6 or index 371 is refused.
    if (language < 0 || language >= kLanguageCount || index < 0 || index >= static_cast<int>(N)) {
        // A bad number gives an empty text and not null, so callers can hand the result straight
        // to string functions. The price is that a wrong index looks the same as an entry that is
        // empty in the table, such as caption 24; a blank label on the screen can mean either, and
        // a caller that must know the difference has to check the index itself.
        return "";
    }
    // The casts cannot change a value here, as the check above has let through only numbers from
    // zero up to the last row and entry. The brackets check nothing themselves, so that test must
    // stay in front of them.
    return table[static_cast<std::size_t>(language)][static_cast<std::size_t>(index)];
}

}  // namespace

// Gives the wording of a label, button or title. Language 2 with index 37 gives "BEENDEN";
// language 1 with index 21 gives the replaced "TQC Setup", while language 1 with index 0 gives
// "Mode", which row 1 shares with English. The language is passed in and not read from
// whichLanguage, so one caller can use another language than the one selected, for example to
// print in it, without changing the shared setting.
const char* captionText(int language, int index) { return entryOf(kCaptions, language, index); }

// Gives the wording of a prompt, status or report line. Captions and messages are numbered
// separately: 138 is "Start" here but "File Name:" among the English captions, so an index must
// not be carried from one function to the other. For language 5 the source depends on the index:
// 323 is Italian, 330 comes from the German row, and 332 is Italian again through the replacement
// list. Text read back from the instrument can be compared with entries such as 256 in whatever
// language is selected, since they read the same in each row.
const char* messageText(int language, int index) { return entryOf(kMessages, language, index); }
