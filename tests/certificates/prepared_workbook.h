// A workbook as a person prepares it for the export, made part by part: a
// title and notes beside the export's cells, a formula over the data
// column, a merged heading, styles, a second sheet that refers to the
// first, a defined name and the calculation chain a spreadsheet program
// keeps. Rows 11, 12 and 40 hold data of an earlier export; row 60 lies
// beyond what a short file clears.
#pragma once

#include <string>
#include <vector>

#include "platform/zip_archive.h"

namespace xlsxtest {

inline std::vector<ziparchive::Member> preparedWorkbook()
{
    const auto part = [](const char* name, std::string xml) {
        return ziparchive::Member{name, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" "\n" + xml,
                                  0x5A210000};
    };
    return {
        part("[Content_Types].xml",
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
             R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
             R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
             R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
             R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
             R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)"
             R"(</Types>)"),
        part("_rels/.rels",
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
             R"(</Relationships>)"),
        part("xl/workbook.xml",
             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Summary" sheetId="2" r:id="rId2"/></sheets>)"
             R"(<definedNames><definedName name="Readings">Data!$B$11:$B$100</definedName></definedNames>)"
             R"(<calcPr calcId="191029"/>)"
             R"(</workbook>)"),
        part("xl/_rels/workbook.xml.rels",
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
             R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
             R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
             R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
             R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)"
             R"(</Relationships>)"),
        part("xl/worksheets/sheet1.xml",
             R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             R"(<dimension ref="A2:F60"/><sheetData>)"
             R"(<row r="2" spans="1:6"><c r="A2" t="s"><v>0</v></c><c r="F2"><f>SUM(B11:B100)</f><v>999</v></c></row>)"
             R"(<row r="5"><c r="E5" t="s" s="1"><v>1</v></c></row>)"
             R"(<row r="11" spans="2:2"><c r="B11" s="2"><v>7.5</v></c></row>)"
             R"(<row r="12"><c r="A12" t="s"><v>2</v></c><c r="B12"><v>8.5</v></c><c r="E12" t="s"><v>1</v></c></row>)"
             R"(<row r="40"><c r="C40"><v>1</v></c></row>)"
             R"(<row r="60"><c r="B60"><v>42</v></c></row>)"
             R"(</sheetData><mergeCells count="1"><mergeCell ref="E5:F5"/></mergeCells></worksheet>)"),
        part("xl/worksheets/sheet2.xml",
             R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
             R"(<sheetData><row r="1"><c r="A1"><f>Data!B11*2</f><v>15</v></c></row></sheetData></worksheet>)"),
        part("xl/sharedStrings.xml",
             R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="3">)"
             R"(<si><t>Prepared by the calibration lab</t></si><si><t>Checked</t></si><si><t>old time</t></si></sst>)"),
        part("xl/styles.xml",
             R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
             R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>)"
             R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
             R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
             R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
             R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
             R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
             R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
             R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
             R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
             R"(</styleSheet>)"),
        part("xl/calcChain.xml",
             R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="F2" i="1"/><c r="A1" i="2"/></calcChain>)"),
    };
}

}  // namespace xlsxtest
