/*
 * Turns a workbook into cells a test can compare: the zip is unpacked, the shared strings are read
 * first, and the sheet's XML is then walked cell by cell, each raw cell being resolved to a text,
 * a number or a formula. The walk stops at the first problem, which comes back as an error text
 * beside the cells read so far. The other readers write a small Python script into a folder, run
 * it through the shell and hand back what it printed. Their failures come back in that same text,
 * so a comparison with the expected output fails and shows the cause.
 */
#include "tests/certificates/xlsx_reader.h"

#include <QString>
#include <QXmlStreamReader>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"
#include "platform/zip_archive.h"

namespace xlsxtest {
namespace {

constexpr const char* kSharedStrings = "xl/sharedStrings.xml";
constexpr const char* kFirstSheet = "xl/worksheets/sheet1.xml";

// Nothing means the archive has no such member; a member that is there but empty gives an empty
// array.
std::optional<QByteArray> member(const std::vector<ziparchive::Member>& members, const char* name)
{
    for (const ziparchive::Member& member : members) {
        if (member.name == name) {
            return QByteArray::fromStdString(member.bytes);
        }
    }
    return std::nullopt;
}

std::string programText(const QString& text) { return cp1252::fromUnicode(text); }

// The texts of <si> entries, their runs joined.
std::vector<std::string> sharedStrings(const QByteArray& xml)
{
    std::vector<std::string> strings;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            current.clear();
        } else if (reader.isStartElement() && reader.name() == u"t") {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"si") {
            // A cell refers to its text by position in this list, so an entry without text is
            // pushed as well; skipping it would shift the later ones.
            strings.push_back(programText(current));
        }
    }
    return strings;
}

// "AB12" → (12, 28).
std::pair<int, int> cellOf(const QString& reference)
{
    int column = 0;
    int at = 0;
    while (at < reference.size() && reference[at].isLetter()) {
        // Letters are digits of base 26 that run from A = 1, with no zero: for "AB", A gives 1,
        // then B gives 1 * 26 + 2 = 28.
        column = column * 26 + (reference[at].unicode() - 'A' + 1);
        ++at;
    }
    // The row comes first, so pairs compare row by row, as a sheet is written. An empty reference
    // gives (0, 0), which the order check in cellsOf refuses.
    return {reference.mid(at).toInt(), column};
}

struct RawCell {
    QString reference;
    QString type;
    QString value;   // <v>
    QString inline_; // <is><t>
    QString formula; // <f>
    // A cell that carries only a style is empty. The inline text needs no check, as valueOf uses
    // it only under the type "inlineStr".
    bool empty() const { return type.isEmpty() && value.isEmpty() && formula.isEmpty(); }
};

std::optional<Value> valueOf(const RawCell& raw, const std::vector<std::string>& strings, std::string& error)
{
    // The formula is looked at first because such a cell may also hold its last result and that
    // result's type: SUM(A1:A3) with 6 stored gives "=SUM(A1:A3)", and the 6 is ignored.
    if (!raw.formula.isEmpty()) {
        return "=" + programText(raw.formula);
    }
    if (raw.type == u"s") {
        // The value counts from 0: "2" means the third shared string.
        const auto index = static_cast<std::size_t>(raw.value.toULongLong());
        if (index >= strings.size()) {
            error = "shared string " + raw.value.toStdString() + " missing";
            return std::nullopt;
        }
        return strings[index];
    }
    if (raw.type == u"inlineStr") {
        return programText(raw.inline_);
    }
    if (raw.type == u"str") {
        return programText(raw.value);
    }
    bool number = false;
    const double parsed = raw.value.toDouble(&number);
    // No type means a number, as "n" does. The type is judged before the conversion, so a boolean
    // cell holding 1 is reported by its type and not taken for the number 1.
    if (!raw.type.isEmpty() && raw.type != u"n") {
        error = "cell " + raw.reference.toStdString() + " of type " + raw.type.toStdString();
        return std::nullopt;
    }
    if (!number) {
        error = "cell " + raw.reference.toStdString() + " holds no number";
        return std::nullopt;
    }
    return parsed;
}

Read cellsOf(const QByteArray& xml, const std::vector<std::string>& strings)
{
    Read read;
    QXmlStreamReader reader(xml);
    RawCell raw;
    // Spreadsheet programs take a sheet whose cells come in any other
    // order, or twice, as damaged.
    std::pair<int, int> previous{0, 0};
    while (!reader.atEnd() && read.error.empty()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"c") {
            // A fresh record for each cell, so nothing of the one before carries over.
            raw = RawCell{reader.attributes().value(QLatin1String("r")).toString(), reader.attributes().value(QLatin1String("t")).toString(), {},
                          {}, {}};
        } else if (reader.isStartElement() && reader.name() == u"v") {
            raw.value = reader.readElementText();
        } else if (reader.isStartElement() && reader.name() == u"t") {
            // Formatted inline text comes in several runs, each with its own element, so the
            // pieces are appended.
            raw.inline_ += reader.readElementText();
        } else if (reader.isStartElement() && reader.name() == u"f") {
            raw.formula = reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"c") {
            const std::pair<int, int> cell = cellOf(raw.reference);
            // Starting from (0, 0), A1 passes. After C2, which is (2, 3), B2 and a second C2 are
            // refused, while A3 passes because its row is higher.
            if (cell <= previous) {
                read.error = "cell " + raw.reference.toStdString() + " out of order or repeated";
            }
            // Moved on before empty cells are skipped, so they too must keep the order.
            previous = cell;
            if (raw.empty()) {
                continue;
            }
            if (const auto value = valueOf(raw, strings, read.error)) {
                read.cells[cell] = *value;
            }
        }
    }
    // Broken XML also ends the loop, so it has to be told apart here from a sheet read to its end.
    if (reader.hasError()) {
        read.error = "sheet XML: " + reader.errorString().toStdString();
    }
    return read;
}

// What a shell command printed, and how it ended.
std::string outputOf(const std::string& command)
{
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        return "cannot run " + command;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, output)) > 0;) {
        text.append(chunk, got);
    }
    // The pipe is read to its end before it is closed, so the command can finish writing. The
    // number is the raw wait status: 0 is success, but on Linux an exit code of 1 shows as 256.
    return text + "exit status " + std::to_string(::pclose(output));
}

}  // namespace

std::string runPython(const std::filesystem::path& folder, const char* script,
                      const std::vector<std::filesystem::path>& files)
{
    const std::filesystem::path path = folder / "reader.py";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before Python opens it. Each run in the same folder replaces the script before.
    std::ofstream(path) << script;
    std::string command = "/usr/bin/python3 '" + path.string() + "'";
    for (const std::filesystem::path& file : files) {
        command += " '" + file.string() + "'";
    }
    std::string output = outputOf(command + " 2>&1");
    constexpr std::string_view kSuccess = "exit status 0";
    // Only success loses its status line; after a failure the status stays behind Python's
    // complaint.
    if (output.ends_with(kSuccess)) {
        output.resize(output.size() - kSuccess.size());
    }
    return output;
}

Read readFirstSheet(const std::filesystem::path& workbook)
{
    const std::optional<ziparchive::Archive> archive = ziparchive::read(workbook);
    if (!archive) {
        return {{}, "not a zip archive: " + workbook.string()};
    }
    const std::vector<ziparchive::Member>& members = archive->members;
    const std::optional<QByteArray> sheet = member(members, kFirstSheet);
    if (!sheet) {
        return {{}, std::string("no ") + kFirstSheet};
    }
    const std::optional<QByteArray> strings = member(members, kSharedStrings);
    // A workbook without shared strings is valid, for instance one with only numbers or inline
    // texts. A cell that still refers to one is then reported as missing its string.
    return cellsOf(*sheet, strings ? sharedStrings(*strings) : std::vector<std::string>{});
}

std::string loadedBySpreadsheetReader(const std::filesystem::path& workbook)
{
    // The script unpacks exactly two sheets; with any other number Python raises an error, and its
    // traceback is the result.
    return runPython(workbook.parent_path(), R"py(import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
data, summary = book.worksheets
print("sheets:", ", ".join(book.sheetnames))
print("names:", ", ".join(name.name for name in book.defined_names.definedName))
print("merged:", ", ".join(str(cells) for cells in data.merged_cells.ranges))
print("computed on load:", book.calculation.fullCalcOnLoad)
print("A2:", data["A2"].value)
print("F2:", data["F2"].value)
print("E5:", data["E5"].value, "(bold)" if data["E5"].font.b else "")
print("B11:", data["B11"].value, "(" + data["B11"].number_format + ")")
print("A12:", data["A12"].value)
print("C40:", data["C40"].value)
print("B60:", data["B60"].value)
print("Summary A1:", summary["A1"].value)
)py",
                     {workbook});
}

std::string readByStrictReaders(const std::filesystem::path& workbook)
{
    // The workbook is loaded twice because openpyxl gives either a cell's formula or its stored
    // result, chosen by data_only.
    return runPython(workbook.parent_path(), R"py(import sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
with zipfile.ZipFile(sys.argv[1]) as package:
    for name in package.namelist():
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                ET.fromstring(package.read(name))
            except ET.ParseError as error:
                print(name, "is not well-formed:", error)
book = openpyxl.load_workbook(sys.argv[1])
stored = openpyxl.load_workbook(sys.argv[1], data_only=True)
print("Data B11:", book["Data"]["B11"].value)
print("Summary A1:", book["Summary"]["A1"].value, "stored:", stored["Summary"]["A1"].value)
)py",
                     {workbook});
}

std::string computedByLibreOffice(const std::vector<std::filesystem::path>& workbooks,
                                  const std::filesystem::path& folder)
{
    const std::filesystem::path saved = folder / "saved-by-libreoffice";
    // A profile of its own keeps the user's settings and a LibreOffice already running out of the
    // conversion. The folder has to be absolute, as it becomes part of a file URL.
    std::string command = "/usr/bin/soffice --headless '-env:UserInstallation=file://" + (folder / "profile").string() +
                          "' --convert-to xlsx --outdir '" + saved.string() + "'";
    for (const std::filesystem::path& workbook : workbooks) {
        command += " '" + workbook.string() + "'";
    }
    if (const std::string output = outputOf(command + " 2>&1"); !output.ends_with("exit status 0")) {
        return output;
    }
    std::vector<std::filesystem::path> savedCopies;
    for (const std::filesystem::path& workbook : workbooks) {
        // The copies keep the workbooks' names, so these must end in .xlsx and differ from each
        // other even when they come from different folders.
        savedCopies.push_back(saved / workbook.filename());
    }
    // openpyxl computes nothing itself, so data_only shows the results LibreOffice stored, in the
    // order of the workbooks.
    return runPython(folder, R"py(import sys, openpyxl
for path in sys.argv[1:]:
    print(openpyxl.load_workbook(path, data_only=True)["Summary"]["A1"].value)
)py",
                     savedCopies);
}

std::string describe(const std::pair<int, int>& cell, const Value& value)
{
    const std::string name = "R" + std::to_string(cell.first) + "C" + std::to_string(cell.second) + ": ";
    if (const double* number = std::get_if<double>(&value)) {
        char text[32];
        // Seventeen significant digits tell any two doubles apart: 1.5 stays "1.5", while 0.1
        // shows as 0.10000000000000001. The longest such text has 24 characters and fits.
        std::snprintf(text, sizeof text, "%.17g", *number);
        return name + text;
    }
    return name + "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace xlsxtest
