// Filling a copy of a workbook the person prepared: the parts of its
// package as any program may have written them, NUL-separated in the order
// below. A fill that succeeds leaves every part it rewrote well-formed,
// whatever the part was before.
#include <QByteArray>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/workbook_fill.h"
#include "platform/zip_archive.h"

namespace {

constexpr const char* kParts[] = {"[Content_Types].xml",      "_rels/.rels",
                                  "xl/workbook.xml",          "xl/_rels/workbook.xml.rels",
                                  "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                  "xl/calcChain.xml"};

bool wellFormed(const std::string& xml)
{
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return !reader.hasError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::Input in(data, size);
    std::vector<ziparchive::Member> members;
    for (const char* name : kParts) {
        members.push_back({name, std::string(in.untilNul()), 0});
    }
    const std::vector<ziparchive::Member> prepared = members;
    const std::vector<workbook::Cell> cells = {
        {1, 3, std::string("RUN.LOG")}, {11, 1, std::string("09:30:15")}, {11, 2, 12.345}, {12, 2, 1.0 / 0.0}};
    if (!workbook::fillFirstSheet(members, cells, {11, 60, 1, 4}).empty()) {
        return 0;
    }
    for (const ziparchive::Member& member : members) {
        for (const ziparchive::Member& before : prepared) {
            const bool rewritten = before.name == member.name && before.bytes != member.bytes;
            if (rewritten && !wellFormed(member.bytes)) {
                std::fprintf(stderr, "%s comes out not well-formed:\n%s\n", member.name.c_str(), member.bytes.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
