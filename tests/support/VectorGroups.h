#pragma once
// Reads the groups back out of written SVG and PDF files, as lines in the
// recording context's form ("BeginGroup chord 3", "EndGroup"), so that tests
// compare them with what the drawing code began and ended.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace fixtures {

inline std::string ReadWholeFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The nested <g> elements that carry a kind, in document order; the
// outermost drawing group and unnamed wrappers are left out.
inline std::vector<std::string> SvgGroups(const std::string& svg)
{
    std::vector<std::string> out;
    std::vector<bool> named;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"g") {
            const QString kind = xml.attributes().value("class").toString();
            const bool group = !kind.isEmpty() && kind != "drawing";
            named.push_back(group);
            if (group)
                out.push_back("BeginGroup " + kind.toStdString() + " " +
                              xml.attributes().value("data-index").toString().toStdString());
        } else if (xml.isEndElement() && xml.name() == u"g") {
            if (!named.empty() && named.back()) out.push_back("EndGroup");
            if (!named.empty()) named.pop_back();
        }
    }
    if (xml.hasError()) out.push_back("error: " + xml.errorString().toStdString());
    return out;
}

// Every Flate stream of the file, inflated, in file order.
inline std::vector<std::string> PdfStreams(const std::string& pdf)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = pdf.find("stream\n", at)) != std::string::npos) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
            at += 7;
            continue;
        }
        const size_t begin = at + 7, end = pdf.find("\nendstream", begin);
        if (end == std::string::npos) break;
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + begin));
        z.avail_in = static_cast<uInt>(end - begin);
        std::string text;
        char buf[16384];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            rc = inflate(&z, Z_NO_FLUSH);
            text.append(buf, sizeof buf - z.avail_out);
        }
        inflateEnd(&z);
        out.push_back(rc == Z_STREAM_END ? text : std::string());
        at = end;
    }
    return out;
}

// The marked-content sequences of a content stream: "BeginGroup KIND INDEX"
// for a sequence whose property list names its kind and index, "BeginGroup
// Span TEXT" for the ActualText of a run of text (hexadecimal UTF-16 as
// written), and "EndGroup".
inline std::vector<std::string> PdfMarkedContent(const std::string& content)
{
    std::vector<std::string> out;
    static const QRegularExpression re(
        R"(/(\w+) <<(?:/Kind /(\w+) /Index (-?\d+)|/ActualText <([0-9A-F]*)>)>> BDC|\bEMC\b)");
    auto it = re.globalMatch(QString::fromStdString(content));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0) == "EMC")
            out.push_back("EndGroup");
        else if (!m.captured(2).isEmpty())
            out.push_back("BeginGroup " + m.captured(2).toStdString() + " " + m.captured(3).toStdString() +
                          (m.captured(1) == m.captured(2) ? "" : " (tag " + m.captured(1).toStdString() + ")"));
        else
            out.push_back("BeginGroup " + m.captured(1).toStdString() + " " + m.captured(4).toStdString());
    }
    return out;
}

// The lines without the sequences of runs of text (and their ends).
inline std::vector<std::string> WithoutSpans(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::vector<bool> span;
    for (const std::string& line : lines) {
        if (line == "EndGroup") {
            if (!span.empty() && !span.back()) out.push_back(line);
            if (!span.empty()) span.pop_back();
            continue;
        }
        const bool isSpan = line.rfind("BeginGroup Span ", 0) == 0;
        span.push_back(isSpan);
        if (!isSpan) out.push_back(line);
    }
    return out;
}

// The texts the runs of text stand for, decoded.
inline std::vector<std::string> SpanTexts(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind("BeginGroup Span FEFF", 0) != 0) continue;
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(line.substr(20)));
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                static_cast<unsigned char>(bytes[i + 1])));
        out.push_back(text.toStdString());
    }
    return out;
}

} // namespace fixtures
