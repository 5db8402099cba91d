#include "platform/workbook_fill.h"

#include <QBuffer>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "platform/cp1252.h"
#include "platform/format.h"

namespace workbook {
namespace {

using ziparchive::Member;

constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kPackageRelationships = "_rels/.rels";
constexpr QStringView kOfficeDocumentType = u"/officeDocument";
constexpr QStringView kCalcChainType = u"/calcChain";

// ---- the parts of the package ----

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Part names are compared without regard to case, as the package format
// says.
Member* findPart(std::vector<Member>& members, std::string_view name)
{
    for (Member& member : members) {
        if (sameName(member.name, name)) {
            return &member;
        }
    }
    return nullptr;
}

std::string folderOf(const std::string& part) { return part.substr(0, part.rfind('/') + 1); }

std::string relationshipsOf(const std::string& part)
{
    return folderOf(part) + "_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
}

// The part a relationship of `source` targets: relative to the source's
// folder, or from the package root when it starts with a slash.
std::string resolve(const std::string& source, const QString& target)
{
    const std::string path = target.toStdString();
    std::string resolved = path.starts_with('/') ? "" : folderOf(source);
    std::size_t from = path.starts_with('/') ? 1 : 0;
    while (from <= path.size()) {
        const std::size_t end = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, end - from);
        if (segment == "..") {
            resolved = folderOf(resolved.substr(0, resolved.empty() ? 0 : resolved.size() - 1));
        } else if (segment != "." && !segment.empty()) {
            resolved += segment + (end < path.size() ? "/" : "");
        }
        from = end + 1;
    }
    return resolved;
}

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// Reads a part where it lies: the reader takes its bytes through a device,
// a piece at a time, rather than a copy of the whole part decoded at once.
class PartReader {
public:
    explicit PartReader(const std::string& part)
        : raw_(QByteArray::fromRawData(part.data(), static_cast<qsizetype>(part.size()))), device_(&raw_)
    {
        device_.open(QIODevice::ReadOnly);
        reader_.setDevice(&device_);
    }
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    QXmlStreamReader& operator*() { return reader_; }
    const QXmlStreamReader& operator*() const { return reader_; }
    QXmlStreamReader* operator->() { return &reader_; }
    const QXmlStreamReader* operator->() const { return &reader_; }

private:
    QByteArray raw_;
    QBuffer device_;
    QXmlStreamReader reader_;
};

// Appends what is written to a string: a part is written once, straight
// into the string that keeps it.
class StringSink : public QIODevice {
public:
    explicit StringSink(std::string& out) : out_(out) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        out_.append(data, static_cast<std::size_t>(size));
        return size;
    }

private:
    std::string& out_;
};

struct Relationship {
    QString id;
    QString type;
    QString target;
};

std::vector<Relationship> relationshipsIn(const Member* part)
{
    std::vector<Relationship> found;
    if (part == nullptr) {
        return found;
    }
    PartReader reader(part->bytes);
    while (!reader->atEnd()) {
        reader->readNext();
        if (reader->isStartElement() && reader->name() == u"Relationship") {
            const QXmlStreamAttributes attributes = reader->attributes();
            found.push_back({attributes.value(QLatin1StringView("Id")).toString(), attributes.value(QLatin1StringView("Type")).toString(),
                             attributes.value(QLatin1StringView("Target")).toString()});
        }
    }
    return found;
}

const Relationship* ofType(const std::vector<Relationship>& relationships, QStringView typeEnd)
{
    for (const Relationship& relationship : relationships) {
        if (relationship.type.endsWith(typeEnd)) {
            return &relationship;
        }
    }
    return nullptr;
}

// The relationship ids of the workbook's sheets, in its order.
std::vector<QString> sheetIds(const Member& workbook)
{
    std::vector<QString> ids;
    PartReader reader(workbook.bytes);
    while (!reader->atEnd()) {
        reader->readNext();
        if (reader->isStartElement() && reader->name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute& attribute : reader->attributes()) {
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty()) {
                    id = attribute.value().toString();
                }
            }
            ids.push_back(id);
        }
    }
    return ids;
}

// ---- copying a part token by token ----

// Copies an XML part as it reads it, keeping the prefixes of its names as
// written, so that only what a rewrite changes on the way differs.
class XmlCopy {
public:
    explicit XmlCopy(const std::string& xml) : reader_(xml), sink_(written_), writer_(&sink_)
    {
        reader_->setNamespaceProcessing(false);
        written_.reserve(xml.size() + xml.size() / 8);
    }

    // Reads the next token; false at the end of the part or at an error.
    bool next()
    {
        if (reader_->atEnd()) {
            return false;
        }
        reader_->readNext();
        return !reader_->hasError() && reader_->tokenType() != QXmlStreamReader::EndDocument;
    }

    bool isStart(QStringView name) const { return reader_->isStartElement() && reader_->name() == name; }
    bool isEnd(QStringView name) const { return reader_->isEndElement() && reader_->name() == name; }
    QString attribute(QLatin1StringView name) const { return reader_->attributes().value(name).toString(); }
    QXmlStreamAttributes attributes() const { return reader_->attributes(); }
    // The prefix of the element just read, with its colon ("" without one).
    QString prefix() const
    {
        const QStringView qualified = reader_->qualifiedName();
        return qualified.left(qualified.size() - localName(qualified).size()).toString();
    }

    void copy()
    {
        switch (reader_->tokenType()) {
        case QXmlStreamReader::StartDocument:
            writeDeclaration();
            break;
        case QXmlStreamReader::StartElement:
            writer_.writeStartElement(reader_->qualifiedName().toString());
            writer_.writeAttributes(reader_->attributes());
            break;
        case QXmlStreamReader::EndElement:
            writer_.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader_->isCDATA()) {
                writer_.writeCDATA(reader_->text().toString());
            } else {
                writer_.writeCharacters(reader_->text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            writer_.writeComment(reader_->text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer_.writeProcessingInstruction(reader_->processingInstructionTarget().toString(),
                                               reader_->processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
            writer_.writeDTD(reader_->text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            writer_.writeEntityReference(reader_->name().toString());
            break;
        default:
            break;
        }
    }

    // Passes over the element just started, its content and its end.
    void skip() { reader_->skipCurrentElement(); }

    QXmlStreamWriter& writer() { return writer_; }
    const QXmlStreamReader& reader() const { return *reader_; }

    // The part as written, or nothing when the part read was not
    // well-formed.
    std::optional<std::string> result()
    {
        if (reader_->hasError() || writer_.hasError()) {
            return std::nullopt;
        }
        writer_.writeEndDocument();
        return std::move(written_);
    }

    QString error() const { return reader_->errorString(); }

private:
    // A part that starts without a declaration (as some programs write
    // them) is copied without one: a declaration without its version is
    // no XML at all.
    void writeDeclaration()
    {
        const QStringView version = reader_->documentVersion();
        if (version.isEmpty()) {
            return;
        }
        if (reader_->isStandaloneDocument()) {
            writer_.writeStartDocument(version.toString(), true);
        } else {
            writer_.writeStartDocument(version.toString());
        }
    }

    PartReader reader_;
    std::string written_;
    StringSink sink_;
    QXmlStreamWriter writer_;
};

// ---- cell names ----

QString columnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26) {
        name.prepend(QChar(u'A' + (column - 1) % 26));
    }
    return name;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

// "AB12" as (12, 28); (0, 0) when it is no cell name.
std::pair<int, int> cellOf(QStringView name)
{
    int column = 0;
    qsizetype at = 0;
    for (; at < name.size() && name[at] >= u'A' && name[at] <= u'Z' && column < 100000; ++at) {
        column = column * 26 + (name[at].unicode() - u'A' + 1);
    }
    bool number = false;
    const int row = name.mid(at).toInt(&number);
    return number && column > 0 && row > 0 ? std::pair{row, column} : std::pair{0, 0};
}

// "12" as 12; 0 when it is no row number.
int rowOf(const QString& number)
{
    constexpr int kMostRows = 1048576;
    bool valid = false;
    const int row = number.toInt(&valid);
    return valid && row > 0 && row <= kMostRows ? row : 0;
}

// ---- the cells written ----

// A character that XML cannot carry is written as the workbook format's
// escape, _xHHHH_, which spreadsheet programs show as the character.
QString cellText(const std::string& text)
{
    const QString unicode = QString::fromStdString(cp1252::toUtf8(text));
    QString escaped;
    for (const QChar c : unicode) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            escaped += QLatin1StringView("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') +
                       QLatin1StringView("_");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString numberText(double number)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return QString::fromLatin1(text, end - text);
}

using RowCells = std::map<int, const Cell*>;

// Writes the first sheet anew on its way through: the cells to set take
// the place of the cells there (keeping their style), or join their row in
// column order; rows to add join the sheet in row order; the other cells of
// the cleared area lose their values; formulas lose the results stored
// with them, so that they are computed afresh.
class SheetFill {
public:
    SheetFill(const std::string& sheet, const std::vector<Cell>& cells, Area cleared) : xml_(sheet), cleared_(cleared)
    {
        for (const Cell& cell : cells) {
            rows_[cell.row][cell.column] = &cell;
        }
        nextRow_ = rows_.begin();
    }

    // The sheet filled, or why it cannot be.
    std::optional<std::string> run(std::string& error)
    {
        bool worksheet = false;
        bool sheetData = false;
        while (failure_.empty() && xml_.next()) {
            if (xml_.isStart(u"worksheet")) {
                worksheet = true;
                prefix_ = xml_.prefix();
                xml_.copy();
            } else if (xml_.isStart(u"dimension")) {
                writeDimension();
            } else if (xml_.isStart(u"sheetData")) {
                sheetData = true;
                xml_.copy();
            } else if (xml_.isEnd(u"sheetData")) {
                writeRowsBefore(std::numeric_limits<int>::max());
                xml_.copy();
            } else if (xml_.isStart(u"row")) {
                startRow();
            } else if (xml_.isEnd(u"row")) {
                writeCellsBefore(std::numeric_limits<int>::max());
                inRow_ = false;
                xml_.copy();
            } else if (inRow_ && xml_.isStart(u"c")) {
                passCell();
            } else {
                xml_.copy();
            }
        }
        if (!failure_.empty()) {
            error = "its first sheet " + failure_;
            return std::nullopt;
        }
        std::optional<std::string> written = xml_.result();
        if (!written) {
            error = "its first sheet is not well-formed: " + xml_.error().toStdString();
        } else if (!worksheet || !sheetData) {
            error = "its first sheet is not a worksheet";
            written.reset();
        }
        return written;
    }

private:
    QXmlStreamWriter& out() { return xml_.writer(); }

    void writeCell(int row, const Cell& cell, const QString& style)
    {
        out().writeStartElement(prefix_ + "c");
        out().writeAttribute("r", cellName(row, cell.column));
        if (!style.isEmpty()) {
            out().writeAttribute("s", style);
        }
        const double* number = std::get_if<double>(&cell.value);
        if (number != nullptr && std::isfinite(*number)) {
            out().writeTextElement(prefix_ + "v", numberText(*number));
        } else {
            // A spreadsheet holds no infinite number and no "not a number":
            // such a value goes in as the text the program shows for it.
            const std::string text = number != nullptr ? textfmt::real(*number) : std::get<std::string>(cell.value);
            out().writeAttribute("t", "inlineStr");
            out().writeStartElement(prefix_ + "is");
            out().writeStartElement(prefix_ + "t");
            out().writeAttribute("xml:space", "preserve");
            out().writeCharacters(cellText(text));
            out().writeEndElement();
            out().writeEndElement();
        }
        out().writeEndElement();
    }

    void writeRowsBefore(int row)
    {
        for (; nextRow_ != rows_.end() && nextRow_->first < row; ++nextRow_) {
            out().writeStartElement(prefix_ + "row");
            out().writeAttribute("r", QString::number(nextRow_->first));
            for (const auto& [column, cell] : nextRow_->second) {
                writeCell(nextRow_->first, *cell, {});
            }
            out().writeEndElement();
        }
    }

    void writeCellsBefore(int column)
    {
        for (; rowCells_ != nullptr && nextCell_ != rowCells_->end() && nextCell_->first < column; ++nextCell_) {
            writeCell(row_, *nextCell_->second, {});
        }
    }

    // A row keeps its attributes; one that gets cells loses its span of
    // columns, a hint that would no longer hold. Its number is written out
    // in place of the one it had, as rows may be added before it: a row
    // without a number, or with one that is no row, follows the row before.
    // Rows come in order, each once, or the fill would put cells in the
    // wrong place.
    void startRow()
    {
        const int named = rowOf(xml_.attribute(QLatin1StringView("r")));
        const int row = named > 0 ? named : row_ + 1;
        if (row <= row_) {
            failure_ = "lists row " + std::to_string(row) + " twice or out of order";
            return;
        }
        row_ = row;
        column_ = 0;
        inRow_ = true;
        writeRowsBefore(row_);
        const bool filled = nextRow_ != rows_.end() && nextRow_->first == row_;
        rowCells_ = filled ? &nextRow_->second : nullptr;
        if (filled) {
            nextCell_ = rowCells_->begin();
            ++nextRow_;
        }
        out().writeStartElement(xml_.prefix() + "row");
        writeAttributesNamed(QString::number(row_), filled ? u"spans" : QStringView());
    }

    // The attributes of the element just read, its reference "r" (written
    // in its place, or added) being `reference`, without `dropped`.
    void writeAttributesNamed(const QString& reference, QStringView dropped)
    {
        bool referenced = false;
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            if (attribute.qualifiedName() == u"r") {
                out().writeAttribute("r", reference);
                referenced = true;
            } else if (dropped.isEmpty() || attribute.qualifiedName() != dropped) {
                out().writeAttribute(attribute);
            }
        }
        if (!referenced) {
            out().writeAttribute("r", reference);
        }
    }

    // Cells of a row come in column order, each once; a cell without a
    // name, or with one that is no cell, follows the cell before.
    void passCell()
    {
        const int named = cellOf(xml_.attribute(QLatin1StringView("r"))).second;
        const int column = named > 0 ? named : column_ + 1;
        if (column <= column_) {
            failure_ = "lists cell " + cellName(row_, column).toStdString() + " twice or out of order";
            return;
        }
        column_ = column;
        writeCellsBefore(column_);
        const QString style = xml_.attribute(QLatin1StringView("s"));
        if (rowCells_ != nullptr && nextCell_ != rowCells_->end() && nextCell_->first == column_) {
            writeCell(row_, *nextCell_->second, style);
            ++nextCell_;
            xml_.skip();
        } else if (cleared_.holds(row_, column_)) {
            out().writeStartElement(xml_.prefix() + "c");
            out().writeAttribute("r", cellName(row_, column_));
            if (!style.isEmpty()) {
                out().writeAttribute("s", style);
            }
            out().writeEndElement();
            xml_.skip();
        } else {
            copyCell();
        }
    }

    void copyCell()
    {
        out().writeStartElement(xml_.reader().qualifiedName().toString());
        writeAttributesNamed(cellName(row_, column_), {});
        bool formula = false;
        while (xml_.next() && !xml_.isEnd(u"c")) {
            formula = formula || xml_.isStart(u"f");
            if (formula && xml_.isStart(u"v")) {
                xml_.skip();
            } else {
                xml_.copy();
            }
        }
        xml_.copy();
    }

    // The used range, widened to the cells set.
    void writeDimension()
    {
        const QString range = xml_.attribute(QLatin1StringView("ref"));
        const qsizetype colon = range.indexOf(u':');
        auto [top, left] = cellOf(QStringView(range).left(colon < 0 ? range.size() : colon));
        auto [bottom, right] = colon < 0 ? std::pair{top, left} : cellOf(QStringView(range).mid(colon + 1));
        if (top == 0 || bottom == 0) {
            xml_.copy();
            return;
        }
        for (const auto& [row, cells] : rows_) {
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, cells.begin()->first);
            right = std::max(right, cells.rbegin()->first);
        }
        out().writeStartElement(xml_.prefix() + "dimension");
        out().writeAttribute("ref", cellName(top, left) + ":" + cellName(bottom, right));
        out().writeEndElement();
        xml_.skip();
    }

    XmlCopy xml_;
    Area cleared_;
    QString prefix_;
    std::map<int, RowCells> rows_;
    std::map<int, RowCells>::const_iterator nextRow_;
    const RowCells* rowCells_ = nullptr;
    RowCells::const_iterator nextCell_;
    bool inRow_ = false;
    int row_ = 0;
    int column_ = 0;
    std::string failure_;  // what makes the sheet one not to fill
};

// ---- the workbook's other parts ----

// The elements that follow the calculation settings in a workbook, in the
// order the format fixes.
bool followsCalculationSettings(QStringView name)
{
    static const QStringView later[] = {u"oleSize",       u"customWorkbookViews", u"pivotCaches",
                                        u"smartTagPr",    u"smartTagTypes",       u"webPublishing",
                                        u"fileRecoveryPr", u"webPublishObjects",  u"extLst"};
    return std::find(std::begin(later), std::end(later), name) != std::end(later);
}

void writeCalculationSettings(QXmlStreamWriter& out, const QString& prefix, const QXmlStreamAttributes& kept)
{
    out.writeStartElement(prefix + "calcPr");
    for (const QXmlStreamAttribute& attribute : kept) {
        if (attribute.qualifiedName() != u"fullCalcOnLoad") {
            out.writeAttribute(attribute);
        }
    }
    out.writeAttribute("fullCalcOnLoad", "1");
    out.writeEndElement();
}

// The workbook with its calculation settings asking for every formula to be
// computed when the workbook is opened.
std::optional<std::string> calculatingOnLoad(const std::string& workbook)
{
    XmlCopy xml(workbook);
    int depth = 0;
    bool settingsWritten = false;
    QString prefix;
    while (xml.next()) {
        const QXmlStreamReader& token = xml.reader();
        const bool settingsDue = xml.isStart(u"calcPr") || xml.isEnd(u"workbook") ||
                                 (token.isStartElement() && followsCalculationSettings(token.name()));
        if (depth == 1 && !settingsWritten && settingsDue) {
            settingsWritten = true;
            const bool replacing = xml.isStart(u"calcPr");
            writeCalculationSettings(xml.writer(), prefix, replacing ? token.attributes() : QXmlStreamAttributes{});
            if (replacing) {
                xml.skip();
                continue;
            }
        }
        if (token.isStartElement() && depth++ == 0) {
            prefix = xml.prefix();
        } else if (token.isEndElement()) {
            --depth;
        }
        xml.copy();
    }
    return xml.result();
}

// The part without the elements named `element` whose attribute `key`
// satisfies `drop`.
template <typename Drop>
std::optional<std::string> without(const std::string& part, QStringView element, QLatin1StringView key, Drop drop)
{
    XmlCopy xml(part);
    while (xml.next()) {
        if (xml.isStart(element) && drop(xml.attribute(key))) {
            xml.skip();
        } else {
            xml.copy();
        }
    }
    return xml.result();
}

void erase(std::vector<Member>& members, const Member* part)
{
    members.erase(members.begin() + (part - members.data()));
}

// The calculation chain lists the cells that hold formulas; cells set here
// may have held one, and a chain that names a cell without a formula makes
// the workbook damaged to a spreadsheet program. Without a chain, the
// program builds its own.
bool dropCalculationChain(std::vector<Member>& members, const std::string& workbookPart,
                          const std::vector<Relationship>& relationships, std::vector<std::string>& changed)
{
    const Relationship* chain = ofType(relationships, kCalcChainType);
    if (chain == nullptr) {
        return true;
    }
    const std::string chainPart = resolve(workbookPart, chain->target);
    Member* links = findPart(members, relationshipsOf(workbookPart));
    Member* types = findPart(members, kContentTypes);
    if (links == nullptr || types == nullptr) {
        return false;
    }
    std::optional<std::string> keptLinks =
        without(links->bytes, u"Relationship", QLatin1StringView("Id"), [chain](const QString& id) { return id == chain->id; });
    std::optional<std::string> keptTypes = without(types->bytes, u"Override", QLatin1StringView("PartName"), [&chainPart](const QString& name) {
        return sameName(name.toStdString(), "/" + chainPart);
    });
    if (!keptLinks || !keptTypes) {
        return false;
    }
    links->bytes = std::move(*keptLinks);
    types->bytes = std::move(*keptTypes);
    changed.push_back(links->name);
    changed.push_back(types->name);
    if (const Member* chainMember = findPart(members, chainPart)) {
        erase(members, chainMember);
    }
    return true;
}

// The part of each sheet of the workbook, in its order; none for a sheet
// whose part is missing.
std::vector<Member*> sheetsOf(std::vector<Member>& members, const Member& workbook, const std::string& workbookPart,
                              const std::vector<Relationship>& relationships)
{
    std::vector<Member*> sheets;
    for (const QString& id : sheetIds(workbook)) {
        const auto link = std::find_if(relationships.begin(), relationships.end(),
                                       [&id](const Relationship& r) { return r.id == id; });
        const bool linked = !id.isEmpty() && link != relationships.end();
        sheets.push_back(linked ? findPart(members, resolve(workbookPart, link->target)) : nullptr);
    }
    return sheets;
}

// A sheet whose formulas may refer to the cells filled: the results
// stored with its formulas go, so that a spreadsheet program computes them
// afresh (some keep a stored result whatever the workbook asks). A sheet
// without formulas stays as it is, byte for byte; one that changes is
// noted in `changed`. False when it is not well-formed.
bool dropFormulaResults(Member& sheet, std::vector<std::string>& changed)
{
    XmlCopy xml(sheet.bytes);
    bool inCell = false;
    bool formula = false;
    bool dropped = false;
    while (xml.next()) {
        if (xml.isStart(u"c") || xml.isEnd(u"c")) {
            inCell = xml.isStart(u"c");
            formula = false;
        } else if (inCell && xml.isStart(u"f")) {
            formula = true;
        } else if (formula && xml.isStart(u"v")) {
            xml.skip();
            dropped = true;
            continue;
        }
        xml.copy();
    }
    std::optional<std::string> kept = xml.result();
    if (kept && dropped) {
        sheet.bytes = std::move(*kept);
        changed.push_back(sheet.name);
    }
    return kept.has_value();
}

// The workbook part the package starts from.
std::string workbookPartOf(std::vector<Member>& members)
{
    const std::vector<Relationship> relationships = relationshipsIn(findPart(members, kPackageRelationships));
    const Relationship* document = ofType(relationships, kOfficeDocumentType);
    return document == nullptr ? "" : resolve("", document->target);
}

// Two parts of one name, as a reader that compares names without regard
// to case would take them: the fill would change one and a reader might
// read the other. "" when every name is the part's own, else the message.
std::string repeatedPartName(const std::vector<Member>& members)
{
    std::map<std::string, const std::string*> seen;
    for (const Member& member : members) {
        std::string folded = member.name;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto [earlier, added] = seen.emplace(std::move(folded), &member.name);
        if (!added) {
            const std::string first = cp1252::fromFileName(*earlier->second);
            return *earlier->second == member.name
                       ? "it holds two parts named " + first
                       : "it holds two parts named " + first + " and " + cp1252::fromFileName(member.name);
        }
    }
    return "";
}

// Why the part is no XML a reader takes, or "".
std::string notWellFormed(const std::string& part)
{
    PartReader reader(part);
    while (!reader->atEnd() && !reader->hasError()) {
        reader->readNext();
    }
    if (!reader->hasError()) {
        return "";
    }
    return reader->errorString().toStdString() + " (line " + std::to_string(reader->lineNumber()) + ")";
}

// Each part the fill changed, read back as a reader would before the copy
// is called written.
std::string changedPartsChecked(std::vector<Member>& members, const std::vector<std::string>& changed)
{
    for (const std::string& name : changed) {
        const Member* part = findPart(members, name);
        const std::string why = part == nullptr ? "" : notWellFormed(part->bytes);
        if (!why.empty()) {
            return "its part " + cp1252::fromFileName(name) + " would not be well-formed once filled: " + why;
        }
    }
    return "";
}

}  // namespace

std::string fillFirstSheet(std::vector<Member>& members, const std::vector<Cell>& cells, Area cleared)
{
    if (std::string repeated = repeatedPartName(members); !repeated.empty()) {
        return repeated;
    }
    const std::string workbookPart = workbookPartOf(members);
    Member* workbook = workbookPart.empty() ? nullptr : findPart(members, workbookPart);
    if (workbook == nullptr) {
        return "it holds no workbook";
    }
    const std::vector<Relationship> relationships = relationshipsIn(findPart(members, relationshipsOf(workbookPart)));
    const std::vector<Member*> sheets = sheetsOf(members, *workbook, workbookPart, relationships);
    if (sheets.empty() || sheets.front() == nullptr) {
        return "it has no first sheet";
    }
    std::string error;
    std::optional<std::string> filled = SheetFill(sheets.front()->bytes, cells, cleared).run(error);
    if (!filled) {
        return error;
    }
    std::optional<std::string> calculating = calculatingOnLoad(workbook->bytes);
    if (!calculating) {
        return "its workbook part is not well-formed";
    }
    sheets.front()->bytes = std::move(*filled);
    workbook->bytes = std::move(*calculating);
    std::vector<std::string> changed = {sheets.front()->name, workbook->name};
    for (auto sheet = sheets.begin() + 1; sheet != sheets.end(); ++sheet) {
        if (*sheet != nullptr && !dropFormulaResults(**sheet, changed)) {
            return "its sheet " + cp1252::fromFileName((*sheet)->name) + " is not well-formed";
        }
    }
    if (!dropCalculationChain(members, workbookPart, relationships, changed)) {
        return "its relationships are not well-formed";
    }
    return changedPartsChecked(members, changed);
}

}  // namespace workbook
