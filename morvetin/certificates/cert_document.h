// The normal calibration certificate as a printable text and a fixed-width
// record, built side by side into `printBuffer` and `certBuf`, and the
// certificate panel's Print and Save. The writing rules here (fields of
// fixed width, labels cut or padded to their byte count, the multi-line
// notes and footer areas, the pair of files) serve the leak certificate
// too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the certificate's own fields begin in both images (after the common
// 513-byte record-file header).
inline constexpr int kCertBodyStart = 513;

// Build modes of `formatlog` and `printsave`.
inline constexpr int kBuildForPrint = 1;
inline constexpr int kBuildForSave = 2;

// Offsets of the normal record.
namespace certrec {
inline constexpr int kind = 57;
inline constexpr int type = 58;
inline constexpr int typeWidth = 4;
inline constexpr int bottomConverted = 62;
inline constexpr int outputZero = 63;
inline constexpr int realWidth = 8;
inline constexpr int pointsUp = 111;
inline constexpr int countWidth = 4;
inline constexpr int userName = 127;
inline constexpr int nameWidth = 30;
inline constexpr int version = 157;
inline constexpr int versionWidth = 5;
inline constexpr int serial = 513;
inline constexpr int range = 593;
inline constexpr int accuracy = 617;
inline constexpr int secondRange = 637;
inline constexpr int standardSerial = 661;
inline constexpr int standardAccuracy = 681;
inline constexpr int standardDescription = 701;
inline constexpr int notes = 751;
inline constexpr int notesWidth = 100;
inline constexpr int headings = 851;
inline constexpr int headingWidth = 6;
inline constexpr int altitudeHeadingWidth = 9;
inline constexpr int rowWidth = 41;
inline constexpr int valueWidth = 10;
inline constexpr int footerWidth = 200;
}  // namespace certrec

// ---- writing both images ----
void startCertificateImages();
void putText(std::string_view text);
void putBlanks(int count);
void putLineFeeds(int count);
// A message-table label at exactly `width` bytes (`width` 0: its whole length).
void putLabel(int message, int width);
// `content` cut to each width, into the text at `printoffset` and the record
// at `certoffset`; each position then advances by its own width (a width of
// 0 leaves that image alone).
void putField(std::string_view content, int textWidth, int recordWidth);
// The notes (2 lines in 100 bytes) or footer (4 lines in 200 bytes) area.
void putLineArea(std::string_view lines, int lineLimit, int width);
// A parameter-block number or text: followed by a NUL and blanks, cut to
// the field.
void putParameter(int offset, std::string_view text, int width);
// Five blanks, the room for a letterhead (page offset) and the title.
void putDocumentOpening();
// The test instrument's lines up to its range; the standard's lines and
// the notes area.
void putTestInstrumentDetails();
void putStandardDetailsAndNotes();
// The selected user name, 30 bytes as stored, into the record at `offset`.
void putUserNameParameter(int offset);
// The selected user name as a text.
std::string certUserName();
// Ends the record image with its NUL.
void endRecordImage();

// ---- reading panels ----
std::string firstLine(int panel, int control);
std::string threeDecimals(int panel, int control);
// The program version of the loaded family ("2.03" and its NUL).
std::string_view versionEntry();
// Altitude or velocity mode of a normal certificate.
bool normalAltitudeMode();
bool normalVelocityMode();

// The saved text: bytes 513 up to the final NUL of `printBuffer`.
std::string certificateText();

void formatlog(int mode);
void getpressuredata(int readingCtrl, int appliedCtrl, int errorCtrl, int percentCtrl, int markCtrl);

// ---- print and save ----
// Prints the certificate text (copied to `langBuffer`).
void printCertificateText();
// A certificate is saved as a pair: its text (.txt) and its record (.cer).
struct CertificateFiles {
    std::string text;
    std::string record;
    // The old pair's files under other letter cases of their extensions,
    // which the save removes as it writes the pair.
    std::vector<std::string> replaced{};
};
// The pair a typed name means. A name ending in either extension, in any
// letter case, names that file as typed and the other beside it (cert1.cer
// is cert1.txt with cert1.cer); any other name has both added.
CertificateFiles certificateFilesNamed(std::string_view typed);
// Asks for the name of a certificate to save, confirming with
// `overwriteMessage` once when a file of its pair exists (its extension in
// any letter case), until one is chosen whose pair may be written (else
// "OpenFile" / "Error opening file"). Nothing is written here. None when
// the user cancels.
std::optional<CertificateFiles> chooseCertificateFiles(int overwriteMessage);
// Writes the built text (without its NUL) and the first `recordLength`
// bytes of the record to their files, together with the removal of the
// old pair's other spellings: both whole before "Cert file saved" is
// shown; when they cannot be written neither file is replaced and "Error
// opening file" is shown.
void writeCertificatePair(const CertificateFiles& pair, int savedTitleMessage, int recordLength);
