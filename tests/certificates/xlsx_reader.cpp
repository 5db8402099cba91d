#include "tests/certificates/xlsx_reader.h"

#include <minizip/unzip.h>

#include <QString>
#include <QXmlStreamReader>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/cp1252.h"

namespace xlsxtest {
namespace {

constexpr const char* kSharedStrings = "xl/sharedStrings.xml";
constexpr const char* kFirstSheet = "xl/worksheets/sheet1.xml";

class Archive {
public:
    explicit Archive(const std::filesystem::path& file) : zip_(unzOpen64(file.c_str())) {}
    ~Archive()
    {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isOpen() const { return zip_ != nullptr; }

    std::optional<QByteArray> member(const char* name)
    {
        if (unzLocateFile(zip_, name, 1) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK) {
            return std::nullopt;
        }
        QByteArray bytes;
        char chunk[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(zip_, chunk, sizeof chunk)) > 0) {
            bytes.append(chunk, got);
        }
        const bool intact = unzCloseCurrentFile(zip_) == UNZ_OK && got == 0;
        return intact ? std::optional<QByteArray>(bytes) : std::nullopt;
    }

private:
    unzFile zip_;
};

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
        column = column * 26 + (reference[at].unicode() - 'A' + 1);
        ++at;
    }
    return {reference.mid(at).toInt(), column};
}

struct RawCell {
    QString reference;
    QString type;
    QString value;   // <v>
    QString inline_; // <is><t>
};

std::optional<Value> valueOf(const RawCell& raw, const std::vector<std::string>& strings, std::string& error)
{
    if (raw.type == u"s") {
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
    while (!reader.atEnd() && read.error.empty()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"c") {
            raw = RawCell{reader.attributes().value(QLatin1String("r")).toString(), reader.attributes().value(QLatin1String("t")).toString(), {},
                          {}};
        } else if (reader.isStartElement() && reader.name() == u"v") {
            raw.value = reader.readElementText();
        } else if (reader.isStartElement() && reader.name() == u"t") {
            raw.inline_ += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"c") {
            if (const auto value = valueOf(raw, strings, read.error)) {
                read.cells[cellOf(raw.reference)] = *value;
            }
        }
    }
    if (reader.hasError()) {
        read.error = "sheet XML: " + reader.errorString().toStdString();
    }
    return read;
}

}  // namespace

Read readFirstSheet(const std::filesystem::path& workbook)
{
    Archive archive(workbook);
    if (!archive.isOpen()) {
        return {{}, "not a zip archive: " + workbook.string()};
    }
    const std::optional<QByteArray> sheet = archive.member(kFirstSheet);
    if (!sheet) {
        return {{}, std::string("no ") + kFirstSheet};
    }
    const std::optional<QByteArray> strings = archive.member(kSharedStrings);
    return cellsOf(*sheet, strings ? sharedStrings(*strings) : std::vector<std::string>{});
}

std::string describe(const std::pair<int, int>& cell, const Value& value)
{
    const std::string name = "R" + std::to_string(cell.first) + "C" + std::to_string(cell.second) + ": ";
    if (const double* number = std::get_if<double>(&value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", *number);
        return name + text;
    }
    return name + "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace xlsxtest
